// Window commands, the If-window commands and the window waits. Every
// command but the waits names its window by title and text, does nothing
// when no window matches, and pauses WinDelay after acting on one.
#include "window/window_commands.h"

#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "platform/desktop.h"
#include "platform/keyboard.h"
#include "platform/own_windows.h"
#include "platform/timing.h"
#include "window/window_finder.h"

namespace {

// Takes a wait's window arguments and its timeout.
void StartWindowWait(Interpreter& in, char* line, char* rest, int32_t& pos) {
    in.WaitTimedOut = false;
    if (ArgSplitter(',', line, in.TitlePattern, pos)) {
        in.TextPattern[0] = '\0';
        return;
    }
    if (ArgSplitter(',', line, in.TextPattern, pos)) return;
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    // The host arms its wait timer with the time-out once the line has run.
    int32_t timeout = SaturatingMultiply(DecimalValue(rest), 1000);
    if (timeout > 0) programRecord.WaitTimer = timeout;
}

}  // namespace

// The four waits; each leaves its own id pending as the Exec state.
void CmdWinWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    StartWindowWait(in, line, rest, pos);
    in.ExecState = id;
    in.AddToInterval(1);
}

void WaitTick(Interpreter& in, int32_t kind) {
    if (in.WaitTimedOut) {
        ErrorLevel(1);
        in.ExecState = Exec::Running;
        return;
    }
    ErrorLevel(0);
    bool found = FindTargetWindow(in);
    bool active = found && in.FoundWindow == platform::GetForegroundWin();
    bool over = false;
    switch (kind) {
        case Exec::WinWait: over = found; break;
        case Exec::WinWaitActive: over = active; break;
        case Exec::WinWaitNotActive: over = found && !active; break;
        case Exec::WinWaitClose: over = !found; break;
        default: over = true; break;
    }
    if (!over) return;
    in.ExecState = Exec::Running;
    in.AddToInterval(in.WinDelay);
    programRecord.WaitTimer = kStopWaitTimer;  // the host stops it
}
namespace {

// How long WinActivate waits for its window to become the foreground one.
constexpr int32_t kActivateWaitMs = 2000;
constexpr int32_t kActivatePollMs = 50;
// How long a forced close waits for the window to answer.
constexpr uint32_t kForcedCloseWaitMs = 2000;

}  // namespace

// Brings `target` to the foreground against the system's foreground lock:
// directly when allowed, else with the input states of the threads joined,
// and as a last resort after two Alt taps.
void ForceForeground(platform::Window target) {
    platform::Window foreground = platform::GetForegroundWin();
    if (foreground == nullptr) foreground = platform::FindTopWindow("Shell_TrayWnd", nullptr);
    if (target == foreground) return;
    if (platform::IsWindowMinimized(target)) platform::ShowWindowAs(target, platform::kShowRestore);
    platform::BringWindowToFront(target);
    if (platform::SetForegroundWin(target)) return;

    uint32_t foregroundThread = platform::WindowThread(foreground);
    uint32_t own = platform::CurrentThread();
    uint32_t targetThread = platform::WindowThread(target);
    platform::AttachThreadInputs(own, targetThread, true);
    platform::AttachThreadInputs(own, foregroundThread, true);
    platform::AttachThreadInputs(foregroundThread, targetThread, true);
    if (!platform::SetForegroundWin(target)) {
        uint8_t scan = platform::ScanCodeOfKey(kVkMenu);
        platform::SendKeyEvent(kVkMenu, scan, 0);
        platform::SendKeyEvent(kVkMenu, scan, platform::kKeyRelease);
        platform::SendKeyEvent(kVkMenu, scan, 0);
        platform::SendKeyEvent(kVkMenu, scan, platform::kKeyRelease);
        platform::SetForegroundWin(target);
    }
    platform::AttachThreadInputs(own, targetThread, false);
    platform::AttachThreadInputs(own, foregroundThread, false);
    platform::AttachThreadInputs(foregroundThread, targetThread, false);
}

static bool KeepWaitingUnlessEnded() { return !keySender.LookForEndRequest(); }

void ForceCloseWindow(platform::Window window) {
    platform::CloseWindowForcibly(window, kForcedCloseWaitMs, KeepWaitingUnlessEnded);
}

// FindTargetWindow for a command that acts on the window: a miss is told
// to a watching tool (the sim runner's trace).
static bool FindOrNote(Interpreter& in) {
    if (FindTargetWindow(in)) return true;
    platform::NoteNoWindowMatched(in.TitlePattern, in.TextPattern);
    return false;
}

void CmdWinActivate(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    TakeWindowArgs(in, line, rest, pos);
    if (!FindOrNote(in)) return;
    platform::ShowWindowAs(in.FoundWindow, platform::kShowShow);
    ForceForeground(in.FoundWindow);
    // A window that never becomes the foreground one (it closed, or the
    // system refused) does not hold the script for ever.
    for (int32_t waited = 0; platform::GetForegroundWin() != in.FoundWindow &&
                             waited < kActivateWaitMs && platform::IsWindowAlive(in.FoundWindow);
         waited += kActivatePollMs) {
        if (!keySender.PauseUnlessEnded(kActivatePollMs)) return;
    }
    in.AddToInterval(in.WinDelay);
}

void CmdShowState(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    int showCode = platform::kShowShow;
    switch (id) {
        case Cmd::WinMinimize: showCode = platform::kShowMinimize; break;
        case Cmd::WinRestore: showCode = platform::kShowRestore; break;
        case Cmd::WinHide: showCode = platform::kShowHide; break;
        case Cmd::WinMaximize: showCode = platform::kShowMaximized; break;
        default: break;
    }
    TakeWindowArgs(in, line, rest, pos);
    // WinShow also finds hidden windows, for its own search only.
    bool detectHidden = in.DetectHiddenText;
    if (id == Cmd::WinShow) in.DetectHiddenText = true;
    bool found = FindOrNote(in);
    in.DetectHiddenText = detectHidden;
    if (!found) return;
    platform::ShowWindowAs(in.FoundWindow, showCode);
    in.AddToInterval(in.WinDelay);
}

void CmdWinClose(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    TakeWindowArgs(in, line, rest, pos);
    if (!FindOrNote(in)) return;
    platform::PostWindowMessage(in.FoundWindow, platform::kMsgClose, 0, 0);
    in.AddToInterval(in.WinDelay);
}

void CmdWinKill(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    TakeWindowArgs(in, line, rest, pos);
    if (!FindOrNote(in)) return;
    ForceCloseWindow(in.FoundWindow);
    in.AddToInterval(in.WinDelay);
}

void CmdWinMove(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    static char x[kScratchSize], y[kScratchSize], width[kScratchSize];
    TakeWindowArgs(in, line, rest, pos);
    ArgSplitter(',', line, x, pos);
    ArgSplitter(',', line, y, pos);
    ArgSplitter(',', line, width, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    if (!FindOrNote(in)) return;
    platform::Rect r = {0, 0, 0, 0};
    platform::GetWindowRectangle(in.FoundWindow, &r);
    int32_t w = EqualsNoCase(width, "default") ? WrappingSub(r.right, r.left) : DecimalValue(width);
    int32_t h = EqualsNoCase(rest, "default") ? WrappingSub(r.bottom, r.top) : DecimalValue(rest);
    platform::MoveWindowTo(in.FoundWindow, DecimalValue(x), DecimalValue(y), w, h);
    in.AddToInterval(in.WinDelay);
}

void CmdWinSetTitle(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    TakeWindowArgs(in, line, rest, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    if (!FindOrNote(in)) return;
    platform::SetWindowTitle(in.FoundWindow, rest);
    in.AddToInterval(in.WinDelay);
}

void CmdIfWinExist(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    TakeWindowArgs(in, line, rest, pos);
    bool found = FindTargetWindow(in);
    in.RunIf(found == (id == Cmd::IfWinExist), line, pos);
}

void CmdIfWinActive(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    TakeWindowArgs(in, line, rest, pos);
    in.RunIf(TargetWindowActive(in) == (id == Cmd::IfWinActive), line, pos);
}

// WinGetActiveStats, title, width, height, x, y: the active window's title,
// size and position in the five variables.
void CmdWinGetActiveStats(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char names[4][kScratchSize];
    static char title[kTextSize];
    for (char* name : names)
        ArgSplitter(',', line, name, kScratchSize, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    platform::Window active = platform::GetForegroundWin();
    platform::Rect r = {0, 0, 0, 0};
    title[0] = '\0';
    if (active != nullptr) {
        platform::GetWindowTitle(active, title, kMaxText);
        platform::GetWindowRectangle(active, &r);
    }
    char number[12];
    SetVariable(names[0], title);
    FormatDecimal(WrappingSub(r.right, r.left), number);
    SetVariable(names[1], number);
    FormatDecimal(WrappingSub(r.bottom, r.top), number);
    SetVariable(names[2], number);
    FormatDecimal(r.left, number);
    SetVariable(names[3], number);
    FormatDecimal(r.top, number);
    SetVariable(rest, number);
}
