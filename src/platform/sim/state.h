// The sim's state, shared by its service files.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>
#include <utility>

#include "platform/sim/sim.h"

namespace sim {

struct Timer {
    Window window;
    uint32_t id;
    uint64_t due;
    uint64_t interval;
};

struct Scheduled {
    uint64_t time;
    std::function<void()> action;
};

struct Posted {
    Window window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

struct Program {
    std::string name;
    int32_t exitCode;
    uint64_t runMs;
    std::string windowTitle;
    // Exit codes by a word of the command line (after the program's own),
    // the first that the command line holds winning.
    std::vector<std::pair<std::string, int32_t>> exitCodeByWord;
};

struct Child {
    uint64_t endsAt;
    int32_t exitCode;
    bool closed;
    Window window;       // the window it opened, if any
    uint32_t processId;  // its entry in State::processes
};

// A process of the desktop: the program's own, those it started, and those
// a test made known. It runs until `endsAt`.
struct SimProcess {
    uint32_t id;
    std::string name;
    uint64_t endsAt;
    Window window;
};

// A directory's names by their folded (lower-case) form, for the lookups
// without regard to case; valid while the directory's change time is the
// one noted (the sim's own changes update it in place).
struct DirectoryListing {
    int64_t changed = 0;  // st_mtim in nanoseconds
    uint64_t inode = 0;
    std::unordered_map<std::string, std::string> byFolded;
};

struct State {
    uint64_t now = 0;
    uint64_t timeLimit = 3600 * 1000;
    bool timeLimitReached = false;
    // The key and mouse events made since Reset, and their bound (0: none);
    // the same for the lines run.
    uint64_t inputEvents = 0;
    uint64_t inputEventLimit = 0;
    uint64_t linesRun = 0;
    uint64_t lineLimit = 0;
    // The bytes the program wrote (writes, copies, INI files rewritten)
    // since the bound was set, and the bound (0: none).
    uint64_t bytesWritten = 0;
    uint64_t writeLimit = 0;
    bool writeLimitReached = false;  // a write failed at that bound
    std::string failingClass;
    std::vector<SimWindow> windows;  // index = handle value; 0 unused
    std::vector<Window> zOrder;      // top-level windows, front first
    Window desktop = nullptr;
    Window taskbar = nullptr;
    Window foreground = nullptr;
    std::vector<Timer> timers;
    std::deque<Posted> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::deque<int> boxReplies;
    BoxAnswerer boxAnswerer;
    std::vector<BoxRecord> boxes;
    std::vector<MessageRecord> foreign;
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<TitleRecord> ownTitles;
    size_t ownTitleBytes = 0;  // the text held in ownTitles
    std::vector<Scheduled> scheduled;
    // The keyboard (src/platform/sim/keyboard.cpp).
    std::vector<KeyEvent> keyEvents;
    std::unordered_map<std::string, DirectoryListing> listings;  // by Linux directory
    bool keyDown[256] = {};
    std::string altNumpadDigits;  // numpad digits typed while Alt is held, for the trace
    bool capsLock = false;
    Window focus = nullptr;
    Layout layout = Layout::US;
    bool unicodeInput = true;
    // The system (src/platform/sim/system.cpp).
    uint32_t osPlatformId = 2, osMajor = 5, osMinor = 1, osBuild = 2600;
    std::string currentDir = "C:\\work";
    uint32_t foregroundLockTimeout = 200000;
    int foregroundLockChanges = 0;
    // The shell (src/platform/sim/shell.cpp).
    TrayIcon tray;
    std::vector<TrayMenuRecord> trayMenus;
    std::deque<uint32_t> trayMenuChoices;
    int32_t fontHeight = 15;
    TraceSink traceSink = nullptr;
    std::vector<Attachment> attachments;
    std::vector<std::string> forceClosed;
    int foregroundRefusals = 0;
    // Programs (src/platform/sim/process.cpp).
    std::vector<Program> programs;
    std::vector<StartRecord> started;
    std::vector<Child> children;
    // The children whose handles are closed, by the time they end, and the
    // places of those that have ended, lowest first: a place is taken again
    // without a walk over every child (a Run loop stays linear).
    std::priority_queue<std::pair<uint64_t, size_t>, std::vector<std::pair<uint64_t, size_t>>,
                        std::greater<std::pair<uint64_t, size_t>>>
        closedChildren;
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> freeChildPlaces;
    std::vector<SimProcess> processes;
    uint32_t nextProcessId = kOwnProcessId + 4;
    bool shutdownDenied = false;
    std::vector<uint32_t> shutdownRequests;
    // Dialogs (src/platform/sim/ui.cpp).
    std::deque<InputReply> inputReplies;
    std::vector<DialogRecord> dialogs;
    bool dialogEnded = false;
    intptr_t dialogCode = 0;
    // Files: the Linux directory of each drive letter, 'a' first (empty:
    // the default root), and what GetProgramPath returns.
    std::string driveRoots[26];
    std::string programPath;
    // The creation times set, by Linux path (Linux keeps none that can be set).
    std::map<std::string, int64_t> createdTimes;
    // The clipboard (src/platform/sim/clipboard.cpp).
    bool clipboardHasText = false;
    std::string clipboardText;
    bool clipboardHeld = false;
    Window clipboardOwner = nullptr;
    // The mouse (src/platform/sim/mouse.cpp).
    std::vector<MouseEvent> mouseEvents;
    int32_t cursorX = 0, cursorY = 0;
    std::vector<bool> inputBlocks;
    bool blockInputMissing = false;
    // The open-file dialog (src/platform/sim/file_ops.cpp): queued replies
    // (empty: cancel) and the dialogs shown.
    std::deque<std::string> fileChoices;
    // The INI lines written to the null device (src/platform/sim/ini.cpp).
    std::vector<std::string> nullDeviceIni;
    std::vector<FileDialogRecord> fileDialogs;
    // The registry (src/platform/sim/registry.cpp): its keys, the denied
    // keys (folded paths) and the open keys with their access rights
    // (handle = index + 1; an empty path: closed).
    std::vector<RegistryKeyRecord> registryKeys;
    std::unordered_map<std::string, size_t> registryKeyIndex;  // path -> index in registryKeys
    std::vector<std::string> deniedRegistryKeys;
    std::vector<std::pair<std::string, uint32_t>> openRegistryKeys;
};

State& S();

// Equality of names without regard to case, folding only A to Z, as the
// system compares environment, INI and registry names.
inline bool SameNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (y == '\0') return false;
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return b[i] == '\0';
}
inline Window HandleOf(size_t index) { return reinterpret_cast<Window>(index); }
inline size_t IndexOf(Window w) { return reinterpret_cast<size_t>(w); }
bool Valid(Window w);
Window NewWindow(const SimWindow& w);
// Another program's window that is asked to close: it goes unless it is
// stubborn or does not answer. True when it went.
bool CloseOnRequest(Window w);
// Delivers a message to one of the program's own windows; false when the
// window has no handler or the handler passed it on.
bool Deliver(Window w, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result);
// MapPath, and in `rootLength` how many characters at the start of the
// result name the drive's root directory (0 when the path has no drive):
// the root is taken as it is, only the parts below it are looked up
// without regard to case.
std::string MapPathWithRoot(const char* path, size_t* rootLength);
// The mapped path with every existing part below the drive's root spelled
// as on disk, found without regard to case, as Windows finds files: every
// file command opens files by it (src/platform/sim/file_ops.cpp).
std::string ResolvedMapPath(const char* path);
// The reserved device name (upper case) that a path's last part stands
// for, whatever its case, extension and directory, as Windows reads it
// ("C:\dir\nul.txt" is NUL); empty for a file's name. In `written`, when
// given, the name as the path spells it, without its extension.
std::string DeviceName(const char* path, std::string* written = nullptr);
// Whether the directory before a path's last part exists (a path without
// one is in the current directory): a device name is a device only there.
bool DeviceDirectoryExists(const char* path);
// Tells the lookups that the sim itself added (or removed) the entry
// `linuxPath`, so that the next lookup in its directory lists nothing again.
void NoteEntryChange(const std::string& linuxPath, bool added);
// Counts one key or mouse event of the program.
inline void CountInputEvent() { ++S().inputEvents; }
// Counts `bytes` about to be written: false, counting nothing, when they
// would pass the bound of bytes written; the write then fails as on a full
// disk.
inline bool TakeWriteBudget(uint64_t bytes) {
    State& s = S();
    if (s.writeLimit != 0 && bytes > s.writeLimit - s.bytesWritten) {
        s.writeLimitReached = true;
        return false;
    }
    s.bytesWritten += bytes;
    return true;
}
// Set from another thread (a watchdog, a signal's handler) to end the run.
extern std::atomic<bool> stopRequested;
// Whether the run went past its bounds of key and mouse events or of lines,
// or was asked to stop.
inline bool PastCountBounds() {
    const State& s = S();
    return (s.inputEventLimit != 0 && s.inputEvents > s.inputEventLimit) ||
           (s.lineLimit != 0 && s.linesRun > s.lineLimit) ||
           stopRequested.load(std::memory_order_relaxed);
}
// Whether the run went past any of its bounds, the virtual time limit too.
inline bool PastRunBounds() { return S().now > S().timeLimit || PastCountBounds(); }

// Appends a record to one of the sim's logs of what the program did. A
// log keeps the latest kLogRecords records: when full, its older half is
// dropped, so that a run of any length keeps bounded memory.
template <class T, class R>
void AppendToLog(std::vector<T>& log, R&& record) {
    if (log.size() >= kLogRecords) log.erase(log.begin(), log.begin() + ptrdiff_t(log.size() / 2));
    log.push_back(std::forward<R>(record));
}

// Adds a text set on one of the program's own windows to the bounded history.
void NoteOwnTitle(Window window, const char* title);

}  // namespace sim
