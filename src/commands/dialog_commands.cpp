// Dialogs: MsgBox, InputBox and the splash text.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdMsgBox(char*, char*, int32_t&) {}
void Interpreter::CmdInputBox(char*, char*, int32_t&) {}
void Interpreter::CmdSplashTextOn(char*, char*, int32_t&) {}
