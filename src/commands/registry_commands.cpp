// Registry and INI file commands.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdRegRead(char*, char*, int32_t&) {}
void Interpreter::CmdRegWrite(char*, char*, int32_t&) {}
void Interpreter::CmdRegDelete(char*, char*, int32_t&) {}
void Interpreter::CmdIniRead(char*, char*, int32_t&) {}
void Interpreter::CmdIniWrite(char*, char*, int32_t&) {}
void Interpreter::CmdIniDelete(char*, char*, int32_t&) {}
