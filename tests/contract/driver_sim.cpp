// Contract driver for the sim: replies go to the sim's queues, other
// programs are made known to it, files are arranged on the Linux side.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/sim/faults.h"
#include "platform/sim/sim.h"
#include "platform/sim/state.h"

namespace contract {

namespace {

// A window that a program registered here will show. AddProgram is not told the manner, so it is
// kept until WaitForWindow finds the window.
struct Expected {
    std::string title;
    Manner manner;
};
std::vector<Expected> expectedWindows;
// Setup leaves this running, so generated names stay distinct across tests: contractchild1,
// contractchild2 and so on.
int programCount = 0;

// The test program's own file, as a path of the script's kind.
std::string OwnPathOnDriveZ() {
    char target[4096];
    // readlink writes no terminator, so one byte of the buffer is held back for it. Failure (-1)
    // and an empty result both give an empty path.
    ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
    if (n <= 0) return std::string();
    target[n] = '\0';
    // "/tmp/t" becomes "Z:\tmp\t".
    std::string path = "Z:";
    for (const char* p = target; *p; ++p)
        path += *p == '/' ? '\\' : *p;
    return path;
}

}  // namespace

void Setup() {
    sim::Reset();
    sim::SetProgramPath(OwnPathOnDriveZ().c_str());
    expectedWindows.clear();
}
// The caption is not checked here, so a test that names the wrong one can fail on Windows only.
void AnswerNextBox(const char*, int reply) { sim::QueueBoxReply(reply); }
// No helper thread runs here: each reply is already queued when the arranging call returns.
void FinishAnswers() {}
void ClearClipboard() { sim::ClearClipboard(); }
void HoldClipboard(bool held) { sim::HoldClipboard(held); }
// The sim's files have no sharing modes: a holder never stands in the way.
void HoldFileForWriting(const char*, bool) {}

void SetReadOnly(const char* path, bool readOnly) {
    std::string mapped = sim::MapPath(path);
    struct stat info;
    if (stat(mapped.c_str(), &info) != 0) return;
    mode_t write = S_IWUSR | S_IWGRP | S_IWOTH;
    // Locking clears the write bits of owner, group and others, while unlocking gives back the
    // owner's alone: 0664 becomes 0444, then 0644.
    chmod(mapped.c_str(), readOnly ? (info.st_mode & ~write) : (info.st_mode | S_IWUSR));
}

void RemoveRegistryKey(uint32_t, const char*) {}  // Setup empties the sim's registry

void ChangeCurrentDir(const char* path) { sim::SetCurrentDir(path); }

std::string OtherProgram(int32_t exitCode, uint32_t ms, const char* title, Manner manner) {
    // The sim gets the bare name, and the command line handed back adds ".exe" to it.
    std::string name = "contractchild" + std::to_string(++programCount);
    sim::AddProgram(name.c_str(), exitCode, ms, title);
    if (title != nullptr) expectedWindows.push_back({title, manner});
    return name + ".exe";
}

std::string OtherProgramNamed(const char* fileName, int32_t exitCode, uint32_t ms,
                              const char* title, Manner manner) {
    std::string name = fileName;
    // "ParvelChildA.exe" is registered as "parvelchilda", but the caller gets its own spelling
    // back.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    // The length test keeps a name that is nothing but ".exe" from becoming empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    sim::AddProgram(name.c_str(), exitCode, ms, title);
    if (title != nullptr) expectedWindows.push_back({title, manner});
    return fileName;
}

platform::Window WaitForWindow(const char* title) {
    // Looks once and does not wait, so the program must have been started before this call.
    platform::Window window = platform::FindTopWindow(nullptr, title);
    // The manner is applied only now because it needs the window's handle. Should two entries
    // share a title, the later one decides whether the window is stubborn.
    for (const Expected& e : expectedWindows) {
        if (window == nullptr || e.title != title) continue;
        sim::SetStubborn(window, e.manner == Manner::Stubborn);
        if (e.manner == Manner::Hung) sim::StopAnswering(window);
    }
    return window;
}

void AnswerNextInput(const char*, const char* text) { sim::QueueInputReply(text); }

void AnswerNextFileDialog(const char*, const char* path) {
    if (path == nullptr) {
        sim::QueueFileCancel();
    } else {
        sim::QueueFileChoice(path);
    }
}

void ChooseNextMenuItem(uint32_t command) { sim::QueueTrayMenuChoice(command); }

void TakeInput() {}

void LoadListViewClass() {}

void AddListItems(platform::Window control, platform::ListKind, const char* const* items,
                  int count) {
    // The items go to the end of one list, whatever the kind of control.
    for (int i = 0; i < count; ++i)
        sim::Info(control).items.push_back(items[i]);
}

platform::Window FocusedWindow() { return sim::S().focus; }

std::string SystemMenuItems(platform::Window window) {
    std::string all;
    for (const sim::MenuItem& item : sim::Info(window).systemMenu) {
        if (!all.empty()) all += '|';
        // An item without text stands for a separator.
        all += item.text.empty() ? "-" : item.text;
    }
    return all;
}

bool ShowsInk(platform::Window window) { return !sim::Info(window).paintedText.empty(); }

bool TrayIconShown(platform::Window window, uint32_t id) {
    const sim::TrayIcon& tray = sim::Tray();
    return tray.shown && tray.window == window && tray.id == id;
}

}  // namespace contract
