// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the window commands and the window waits, in window/window_commands.cpp.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

// Takes a wait's window arguments and its timeout; WaitTick, run on every
// tick while one of the waits is pending (`kind` its Exec state), ends it
// when its condition holds or its time is up.
void StartWindowWait(char* line, char* rest, int32_t& pos);
void WaitTick(int32_t kind);

void CmdWinWait(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinActivate(char* line, char* rest, int32_t& pos, int32_t id);
void CmdShowState(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinClose(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinKill(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinMove(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinSetTitle(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfWinExist(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfWinActive(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetActiveStats(char* line, char* rest, int32_t& pos, int32_t id);
