// Processes and system commands: Run, RunWait and Shutdown.
#include "commands/process_commands.h"

#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "platform/desktop.h"
#include "platform/process.h"
#include "resources/resource_ids.h"
#include "window/window_commands.h"

namespace {

constexpr uint32_t kShutdownForce = 4;

// Case is ignored, and an empty or unknown word falls through to a normal window.
int ShowCodeOf(const char* option) {
    if (EqualsNoCase(option, "hide")) return platform::kShowHide;
    if (EqualsNoCase(option, "max")) return platform::kShowMaximized;
    if (EqualsNoCase(option, "min")) return platform::kShowMinimize;
    return platform::kShowNormal;
}

// Enumeration callback: false, once an end of the program has been requested, asks for no further
// windows.
bool CloseAllButTheMainWindow(platform::Window window, void*) {
    if (window != programRecord.MainWindow) ForceCloseWindow(window);
    return !keySender.EndRequested;
}

}  // namespace

void CmdRun(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    static char commandLine[kScratchSize];
    static char workingDir[kScratchSize];
    TakeTwoAndRest(line, pos, commandLine, workingDir, rest);
    // The child inherits the environment, which must hold every variable set.
    WriteVariablesToEnvironment();
    platform::Process child = platform::StartProgram(
        commandLine, workingDir[0] != '\0' ? workingDir : nullptr, ShowCodeOf(rest));
    if (child == nullptr) {
        in.ReportError(IDS_CANNOT_RUN);
        return;
    }
    if (id == Cmd::Run) {
        platform::CloseProcess(child);
        return;
    }
    in.AddToInterval(1);
    in.ChildProcess = child;
    in.ExecState = Exec::RunWait;
}

void RunWaitTick(Interpreter& in) {
    int32_t exitCode = 0;
    if (in.ChildProcess == nullptr) {
        in.ExecState = Exec::Running;
        return;
    }
    if (!platform::ProcessEnded(in.ChildProcess, &exitCode)) return;
    in.ExecState = Exec::Running;
    platform::CloseProcess(in.ChildProcess);
    in.ChildProcess = nullptr;
    ErrorLevel(exitCode);
}

void CmdShutdown(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    uint32_t code = uint32_t(DecimalValue(rest));
    if (programRecord.Os == OsFamily::NT && !platform::EnableShutdownPrivilege()) {
        in.ReportError(IDS_SHUTDOWN_DENIED);
        return;
    }
    if (programRecord.Os == OsFamily::Windows95 && (code & kShutdownForce)) {
        platform::EnumerateTopWindows(CloseAllButTheMainWindow, nullptr);
        code &= ~kShutdownForce;
        if (keySender.EndRequested) return;  // the user ended the program meanwhile
    }
    in.ExecState = Exec::Stopped;
    keySender.ReleaseUserInput();  // the session may end before the program does
    platform::RequestShutdown(code);
}
