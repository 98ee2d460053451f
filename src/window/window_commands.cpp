// Window commands, the If-window commands and the window waits.
// The waits are built; the other handlers pass their parameter check and do
// nothing yet.
#include "host/host_window.h"
#include "host/step_engine.h"
#include "interp/arg_splitter.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "platform/desktop.h"
#include "platform/host.h"

void Interpreter::StartWindowWait(char* line, char* rest, int32_t& pos) {
    WaitTimedOut = false;
    if (ArgSplitter(',', line, TitlePattern, pos)) {
        TextPattern[0] = '\0';
        return;
    }
    if (ArgSplitter(',', line, TextPattern, pos)) return;
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int32_t timeout = int32_t(uint32_t(DecimalValue(rest)) * 1000u);
    if (timeout > 0 && hostWindow.mainWindow != nullptr) {
        platform::ArmTimer(hostWindow.mainWindow, kWaitTimer, timeout);
    }
}

void Interpreter::WaitTick(int32_t kind) {
    if (WaitTimedOut) {
        ErrorLevel(1);
        ExecState = Exec::Running;
        return;
    }
    ErrorLevel(0);
    bool found = FindTargetWindow() == 0;
    bool active = found && FoundWindow == platform::GetForegroundWin();
    bool over = false;
    switch (kind) {
        case Exec::WinWait: over = found; break;
        case Exec::WinWaitActive: over = active; break;
        case Exec::WinWaitNotActive: over = found && !active; break;
        case Exec::WinWaitClose: over = !found; break;
        default: over = true; break;
    }
    if (!over) return;
    ExecState = Exec::Running;
    NextInterval += WinDelay;
    if (hostWindow.mainWindow != nullptr) platform::StopTimer(hostWindow.mainWindow, kWaitTimer);
}
void Interpreter::CmdWinActivate(char*, char*, int32_t&) {}
void Interpreter::CmdShowState(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdWinClose(char*, char*, int32_t&) {}
void Interpreter::CmdWinKill(char*, char*, int32_t&) {}
void Interpreter::CmdWinMove(char*, char*, int32_t&) {}
void Interpreter::CmdWinSetTitle(char*, char*, int32_t&) {}
void Interpreter::CmdIfWinExist(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdIfWinActive(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdWinGetActiveStats(char*, char*, int32_t&) {}
