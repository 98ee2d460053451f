// Mouse commands and input blocking.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdClick(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdClickDrag(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdMouseMove(char*, char*, int32_t&) {}
void Interpreter::CmdMouseGetPos(char*, char*, int32_t&) {}
void Interpreter::CmdBlockInput(char*) {}
