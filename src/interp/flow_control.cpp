// Flow control: Goto, Gosub, Return, Repeat, EndRepeat and the If-commands.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdGoto(char*) {}
void Interpreter::CmdGosub(char*) {}
void Interpreter::CmdReturn() {}
void Interpreter::CmdRepeat(char*) {}
void Interpreter::CmdEndRepeat() {}
void Interpreter::CmdIfExist(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdIfMsgBox(char*, char*, int32_t&) {}
void Interpreter::CmdIfEqual(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdIfCompare(char*, char*, int32_t&, int32_t) {}
