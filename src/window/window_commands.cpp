// Window commands, the If-window commands and the window waits.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::StartWindowWait(char*, char*, int32_t&) {}
void Interpreter::WaitTick(int32_t) {}
void Interpreter::CmdWinActivate(char*, char*, int32_t&) {}
void Interpreter::CmdShowState(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdWinClose(char*, char*, int32_t&) {}
void Interpreter::CmdWinKill(char*, char*, int32_t&) {}
void Interpreter::CmdWinMove(char*, char*, int32_t&) {}
void Interpreter::CmdWinSetTitle(char*, char*, int32_t&) {}
void Interpreter::CmdIfWinExist(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdIfWinActive(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdWinGetActiveStats(char*, char*, int32_t&) {}
