// Processes and system commands: Run, RunWait and Shutdown.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdRun(char*, char*, int32_t&, int32_t) {}
void Interpreter::RunWaitTick() {
    ExecState = Exec::Running;
}
void Interpreter::CmdShutdown(char*) {}
