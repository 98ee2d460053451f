// The simulated desktop: the platform services of a Windows desktop held in
// memory, on a virtual clock, for fast and exact tests on Linux. This header
// is the test API: arranging the desktop and reading what happened.
#pragma once

#include <stdint.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/own_windows.h"

namespace sim {

using platform::Window;

struct MenuItem {
    uint32_t id;
    std::string text;  // empty for a separator
};

struct SimWindow {
    bool alive = false;
    std::string className;
    std::string title;  // a control's text for child windows
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    platform::Rect rect = {0, 0, 0, 0};
    Window parent = nullptr;  // the parent of a child window; null for top-level ones
    Window owner = nullptr;   // the owner of a top-level window
    uint32_t thread = 0;      // the thread that owns the window
    uint32_t style = 0;
    uint32_t exStyle = 0;
    intptr_t childId = 0;
    platform::MessageHandler handler = nullptr;  // set for the program's own classes
    std::vector<MenuItem> systemMenu;            // the items appended to the standard menu
    bool stubborn = false;                       // ignores close requests
    uint32_t answerDelay = 0;                    // ms a forced close waits for its answer
    char passwordCharacter = 0;                  // an edit control's, when set
    Window focusChild = nullptr;  // a top-level window's control that key events type into
    std::string paintedText;      // what the last paint drew, and where
    int32_t paintedTop = 0;
    // What a window spy reads: the owning program's file name, and whether
    // that program runs with higher rights (its controls' texts read empty).
    // A child window's rect is relative to its parent's top-left corner.
    std::string program;
    bool higherRights = false;
    // A control's state, as the control commands read and change it: enabled
    // or greyed, a button's check state (0 clear, 1 checked, 2
    // indeterminate), a list or combo box's items and selection (-1: none),
    // what a press does besides (closing a box, say), and the presses, the
    // posted clicks and keys, and the selection notifications it got.
    bool enabled = true;
    int32_t checkState = 0;
    std::vector<std::string> items;
    int32_t selected = -1;
    std::function<void()> onPress;
    int32_t presses = 0;
    int32_t clicks = 0;
    std::vector<uint32_t> postedKeys;  // virtual key | 0x100 for a release
    int32_t selectionNotices = 0;
};

struct BoxRecord {
    Window owner;
    std::string text;
    std::string caption;
    uint32_t flags;
    uint64_t time;
    int reply;
};

struct MessageRecord {
    Window window;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    uint64_t time;
};

// The thread id of the program itself; other programs' windows get others.
constexpr uint32_t kOwnThread = 1;

// Puts the desktop back to its start: no windows but the desktop and the
// taskbar, an empty environment and clipboard, no boxes, the clock at 0.
void Reset();

// The virtual clock, in milliseconds since Reset.
uint64_t Now();
void Advance(uint64_t ms);
// The message loop stops by itself when the clock passes this (default one
// hour of virtual time), so a script that never ends cannot hang a test.
void SetTimeLimit(uint64_t ms);
// Whether the last message loop stopped because the time limit passed
// (rather than because the program quit it), or because the run went past
// its bound of key and mouse events or of lines.
bool TimeLimitReached();
// Bounds the key and mouse events of a run (0, the default after Reset: no
// bound). Once a run has made more, it ends as if the time limit had
// passed: a blocking step (a Send, a pause of KeyDelay or WinDelay) stops
// at its next look for an end request, which it takes as one; the message
// loop returns at its next turn; TimeLimitReached is true. A time limit
// that passes during a blocking step ends it the same way, so neither a
// Send of a billion keys nor a pause of 2147483647 ms keeps a run busy.
void SetEventLimit(uint64_t events);
// The key and mouse events made since Reset, logged or not.
uint64_t InputEventCount();
// Bounds the lines a run may run, main and adlib lines alike (0, the
// default: no bound); past it the run ends the same way, at the message
// loop's next turn, so after at most one more tick's batch. Lines that cost
// real time but no virtual time (32767 file searches a tick) then cannot
// keep a run busy for a hundred ticks of its time limit.
void SetLineLimit(uint64_t lines);
// The lines run since Reset.
uint64_t LinesRunCount();
// Bounds the bytes the program may write from now on (0, the default: no
// bound): file writes, file copies and every rewrite of an INI file count
// in full. A write that would pass it fails as on a full disk, writing
// nothing; a copy or an INI write that would pass it leaves the destination
// as it was. So a loop cannot fill the disk, nor spend minutes rewriting an
// ever longer INI file.
void SetWriteLimit(uint64_t bytes);
// The bytes counted against that bound since it was set, and whether a
// write failed at it.
uint64_t BytesWrittenCount();
bool WriteLimitReached();
// Ends the run as its time limit would, at the next look for an end request
// of a blocking step or the message loop's next turn. Safe to call from
// another thread (a watchdog of real time, a signal's thread); Reset clears it.
void RequestStop();
bool StopRequested();
// Bounds the heap the program may hold (0, the default: no bound): past
// it, the program's allocations fail as on a machine whose memory is full,
// so the runtime shows its own error. The C library's count of the heap in
// use is the measure, read again only when the allocations since the last
// reading could have reached the bound.
void SetMemoryLimit(uint64_t bytes);
// Whether an allocation failed at that bound since Reset.
bool MemoryLimitReached();
// From now on, creating a window of this class fails (empty: none fails).
void FailWindowCreation(const char* className);

// When the timer `id` of `window` expires next, in virtual time; -1 when it
// is not armed.
int64_t TimerDueAt(Window window, uint32_t id);

// Runs `action` once the virtual clock reaches `time`, between the
// program's messages, as if another program or the user acted then.
void At(uint64_t time, std::function<void()> action);

// Message boxes are answered from this queue, first in first out; with the
// queue empty a box gets its first button. An answerer, when set, is asked
// first; it returns the reply, or 0 to leave the box to the queue.
void QueueBoxReply(int reply);
using BoxAnswerer = std::function<int(const char* caption, const char* text, uint32_t flags)>;
void SetBoxAnswerer(BoxAnswerer answerer);
const std::vector<BoxRecord>& Boxes();

// Windows of other programs.
Window AddWindow(const char* className, const char* title, bool visible = true,
                 uint32_t thread = 2);
Window AddChild(Window parent, const char* className, const char* text, bool visible = true);
// A control of another program's window, with its id (its rect 10,10
// 80x20 in its parent's client area, shown).
Window AddControl(Window parent, const char* className, const char* text, intptr_t id);
void RemoveWindow(Window window);
SimWindow& Info(Window window);
Window Taskbar();
// Makes `window` the foreground window (and the top of the z-order).
void SetForeground(Window window);

// Joined and parted thread inputs, in order, and the titles of windows
// closed by force.
struct Attachment {
    uint32_t from;
    uint32_t to;
    bool attach;
};
const std::vector<Attachment>& Attachments();
const std::vector<std::string>& ForceClosed();
// While refused, SetForegroundWin fails for the program's requests, as the
// system's foreground lock may make it; `times` counts the refusals left
// (-1: always).
void RefuseForeground(int times);
// Other programs' windows: a close message posted to one of them closes it
// (unless `stubborn`: then only a forced close removes it).
void SetStubborn(Window window, bool stubborn);

// Messages posted or sent to windows that are not the program's own.
const std::vector<MessageRecord>& ForeignMessages();

// Programs the script may start: `name` is matched against the first word
// of the command line without its directory and ".exe", in lower case. A
// started program ends `runMs` later with `exitCode`; with a window title,
// it opens a window of that title at once.
void AddProgram(const char* name, int32_t exitCode, uint64_t runMs,
                const char* windowTitle = nullptr);
// The program `name` (added before) ends with `exitCode` when its command
// line holds the word `word` after the program's own (without regard to
// case); the first such word wins over the program's exit code.
void SetProgramExitCodeFor(const char* name, const char* word, int32_t exitCode);
struct StartRecord {
    std::string commandLine;
    std::string workingDir;
    int showCode = 0;
    uint64_t time = 0;
    std::vector<std::pair<std::string, std::string>> environment;  // what it inherited
};
const std::vector<StartRecord>& Started();
// Whether every started program's handle has been closed.
bool AllChildrenClosed();
// The processes of the desktop: the program's own (kOwnProcessId, named
// after the program path's file, "parvel.exe" without one), every started
// program (named after its command line's first word, ".exe" added when
// missing), and those added here, which run until ended. A process whose
// window is closed on request or by force ends with it.
constexpr uint32_t kOwnProcessId = 4;
uint32_t AddProcess(const char* name, Window window = nullptr);
void EndSimProcess(uint32_t id);
bool ProcessRunning(uint32_t id);
void DenyShutdownPrivilege(bool denied);
const std::vector<uint32_t>& ShutdownRequests();

// The program's dialogs: the user types `text` into the edit field and
// presses OK (after first pressing Escape, when `escapeFirst`); with no
// reply queued, OK is pressed on an empty field.
struct InputReply {
    std::string text;
    bool escapeFirst = false;
};
void QueueInputReply(const char* text, bool escapeFirst = false);
struct DialogRecord {
    int resourceId = 0;
    std::string title;
    std::string prompt;
    char passwordCharacter = 0;
    bool stayedOpenOnEscape = false;
    bool ended = false;
    uint64_t time = 0;
};
const std::vector<DialogRecord>& Dialogs();

// The sim's logs of what the program did (the messages to other programs'
// windows, the boxes, dialogs, starts and the rest below) keep their latest
// kLogRecords records; the older half of a full log is dropped, so that a
// run of any length keeps bounded memory. The key and mouse logs keep their
// first records instead (kMaxLoggedKeyEvents, kMaxLoggedMouseEvents).
constexpr size_t kLogRecords = 100000;

// The texts the program set on its own windows (the edit field after each
// tick, for one), with the virtual time, oldest first. The history is
// bounded, so that a run of any length keeps bounded memory: once it holds
// kTitleHistoryRecords records or kTitleHistoryBytes bytes of text, its
// older half is dropped.
constexpr size_t kTitleHistoryRecords = 20000;
constexpr size_t kTitleHistoryBytes = 16u << 20;
struct TitleRecord {
    Window window;
    std::string text;
    uint64_t time;
};
const std::vector<TitleRecord>& OwnTitles();

// Files (docs/sim.md): the Linux directory that stands for a drive letter.
// "Z:" is the Linux root unless set; other letters default to
// /tmp/parvel-sim/<lower-case letter>. Reset restores the defaults.
void SetDriveRoot(char letter, const char* linuxDir);
// The Linux path a script's path maps to: backslashes become slashes and a
// drive prefix is replaced by its root; other paths are left as they are.
std::string MapPath(const char* path);
// The sandbox (src/platform/sim/sandbox.cpp, docs/parvel-sim.md): while
// open, every drive letter, Z included, is a directory inside one fresh
// directory (made with a unique name below $TMPDIR or /tmp), unless mapped
// to a directory of its own with MapDrive. Paths are made full against the
// current directory and "." and ".." resolved first, so the script reaches
// nothing else; Linux paths are taken as paths on the current drive.
bool OpenSandbox(std::string* error);
bool SandboxActive();
const std::string& SandboxDir();
bool MapDrive(char letter, const char* linuxDir, std::string* error);
// Copies the tree `linuxDir` (directories and regular files) to `windowsDir`.
bool SeedSandbox(const char* linuxDir, const char* windowsDir, std::string* error);
// Writes a file of the sandbox, making its directories.
bool PutSandboxFile(const char* windowsPath, const std::string& data);
// The files of every drive now, compared with SandboxChanges later.
void MarkSandboxStart();
struct FileChange {
    enum Kind { Created, Changed, Deleted } kind;
    std::string path;  // the Windows path, "C:\dir\name"
};
std::vector<FileChange> SandboxChanges();
// Removes the sandbox's directory (unless `keep`); the mapping ends.
void CloseSandbox(bool keep);
// The Linux path of `path` in the sandbox; `rootLength`, when given, gets
// the length of its drive's root directory at the start.
std::string SandboxMapPath(const char* path, size_t* rootLength = nullptr);

// What GetProgramPath returns (a path of the script's own kind); empty by default.
void SetProgramPath(const char* path);

// The clipboard. SetClipboardText puts text on it as another program would;
// ClipboardText reads it back (false when it holds no text).
void SetClipboardText(const char* text);
bool ClipboardText(std::string* out);
void ClearClipboard();
// While held, another program has the clipboard open: its text is still
// announced, but reading it fails and writing leaves it unchanged.
void HoldClipboard(bool held);
// The owner window of the last clipboard open that succeeded.
Window ClipboardOwner();

// The keyboard. Every event is logged with its time; the keys' state and
// the Caps Lock toggle are kept; key events type into the focused window's
// text the way an edit control does.
struct KeyEvent {
    uint8_t virtualKey;
    uint8_t scanCode;
    uint32_t flags;
    uint64_t time;
};
const std::vector<KeyEvent>& KeyEvents();  // the first kMaxLoggedKeyEvents of them
constexpr size_t kMaxLoggedKeyEvents = 1000000;
bool KeyIsDown(uint8_t virtualKey);
void SetCapsLock(bool on);
// Key events type into this window's text (null: into the focus child of
// the foreground window, SimWindow::focusChild, if it has one).
void SetFocus(Window window);
// The keyboard layout: US, German (with AltGr for @, {, [, ], }, \, ~ and |),
// or the layout Wine takes from a virtual X display: US without keys for
// '(' and ')'. None of them has keys for accented letters.
enum class Layout { US, German, VirtualDisplay };
void SetLayout(Layout layout);
// Whether the system offers Unicode key injection (on by default). Its
// events are logged with the virtual key platform::kVkPacket, the character
// as scan code and the flag platform::kKeyUnicode, and a press types the
// character into the focused window.
void SetUnicodeInput(bool available);
// The events from index `first` on as readable text, e.g. "Shift+ a+ a- Shift-"
// (+ press, - release; a Unicode event shows its character in quotes: '('+).
std::string KeyEventsAsText(size_t first = 0);

// The system: the version record (Windows XP, platform 2, 5.1 build 2600
// by default), the current directory ("C:\\work" by default) and the
// foreground lock time-out (200000 ms by default) with a count of changes.
void SetOsVersion(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build);
void SetCurrentDir(const char* dir);
uint32_t ForegroundLockTimeout();
int ForegroundLockChanges();

// The tray icon and the tray menu.
struct TrayIcon {
    bool shown = false;
    Window window = nullptr;
    uint32_t id = 0;
    uint32_t callbackMessage = 0;
    std::string tip;
    int additions = 0;
};
const TrayIcon& Tray();
struct TrayMenuRecord {
    bool enabled;
    bool pauseChecked;
    uint64_t time;
};
const std::vector<TrayMenuRecord>& TrayMenus();
// The item the user picks the next time the tray menu opens (0: none).
void QueueTrayMenuChoice(uint32_t command);

// A watcher of what the program does, for the sim runner's trace. The
// kinds the sim reports: "line" (a script line about to run), "keys" (each
// key event), "typed" (what a key press types, in the Send language),
// "box" (a message box and its reply), "asc" (the digits typed on the
// numpad with Alt held, at Alt's release), "dialog" (an InputBox or file
// dialog and its answer), "window" (another program's window
// shown, hidden, moved, activated, closed or sent a message), "control"
// (another program's control set, pressed, clicked, chosen or focused), "run" (a
// program started) and "shutdown" (a shutdown request). The sim runner's
// other events (the sandbox's files, notes, a scenario's expectations, the
// end) are its own, not sent here.
using TraceSink = void (*)(const char* kind, const std::string& text);
void SetTraceSink(TraceSink sink);
TraceSink CurrentTraceSink();
void Trace(const char* kind, const std::string& text);

// The mouse (src/platform/sim/mouse.cpp). Every event is logged with its
// time; an absolute move event moves the cursor to pixel = absolute *
// screen / 65536, kept on the screen. BlockUserInput calls are recorded
// (true blocks); with BlockInput missing, as on the 95 family, none is.
struct MouseEvent {
    uint32_t flags;
    int32_t x, y;
    uint64_t time;
};
const std::vector<MouseEvent>& MouseEvents();  // the first kMaxLoggedMouseEvents of them
constexpr size_t kMaxLoggedMouseEvents = 1000000;
void SetCursor(int32_t x, int32_t y);
int32_t CursorX();
int32_t CursorY();
const std::vector<bool>& InputBlocks();
void SetBlockInputMissing(bool missing);

// The open-file dialog (src/platform/sim/file_ops.cpp): each dialog takes
// the next queued reply, a chosen path or a cancel; with none queued it is
// cancelled. Every dialog is recorded.
void QueueFileChoice(const char* path);
void QueueFileCancel();
struct FileDialogRecord {
    Window owner;
    std::string title;
    std::string filter;  // the pairs with their NULs, without the final one
    std::string initialDir;
    uint32_t flags;
};
const std::vector<FileDialogRecord>& FileDialogs();

// The registry (src/platform/sim/registry.cpp): keys below the predefined
// roots (platform::kRoot...), key and value names without regard to case,
// data kept as raw bytes with their type. The Put functions create every
// missing key.
struct RegistryValue {
    uint32_t type;
    std::string data;
};
struct RegistryKeyRecord {
    std::string path;  // root in hex, then the folded names: "80000001\\software"
    std::vector<std::pair<std::string, RegistryValue>> values;  // by folded name
};
void AddRegistryKey(uint32_t root, const char* subkey);
void PutRegistryValue(uint32_t root, const char* subkey, const char* name, uint32_t type,
                      const std::string& data);
void PutRegistryString(uint32_t root, const char* subkey, const char* name, const char* text);
void PutRegistryDword(uint32_t root, const char* subkey, const char* name, uint32_t number);
bool RegistryKeyExists(uint32_t root, const char* subkey);
bool FindRegistryValue(uint32_t root, const char* subkey, const char* name, RegistryValue* out);
// Opening or creating this key, or any key below it, fails from now on.
void DenyRegistryKey(uint32_t root, const char* subkey);
// How many keys the program has opened and not yet closed.
size_t OpenRegistryKeyCount();
// INI files (src/platform/sim/ini.cpp) live on the mapped file system; a
// bare file name refers to the Windows directory, kWindowsDirectory.
constexpr const char* kWindowsDirectory = "C:\\WINDOWS";

}  // namespace sim
