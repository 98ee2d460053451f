// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the process and system commands, in commands/process_commands.cpp, and
// the process finding commands and ClipWait, in
// commands/process_find_commands.cpp.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdRun(char* line, char* rest, int32_t& pos, int32_t id);
void CmdShutdown(char* line, char* rest, int32_t& pos, int32_t id);

// Run on every tick while RunWait waits for its child process.
void RunWaitTick();

void CmdProcessExist(char* line, char* rest, int32_t& pos, int32_t id);
void CmdProcessWait(char* line, char* rest, int32_t& pos, int32_t id);
void CmdProcessClose(char* line, char* rest, int32_t& pos, int32_t id);
void CmdClipWait(char* line, char* rest, int32_t& pos, int32_t id);
// Run on every tick while ProcessWait or ProcessWaitClose (`kind`) waits.
void ProcessWaitTick(int32_t kind);
// Run on every tick while ClipWait waits.
void ClipWaitTick();
