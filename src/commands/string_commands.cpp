// String and arithmetic commands.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdEnvArithmetic(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdStringLeftRight(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdStringLen(char*, char*, int32_t&) {}
void Interpreter::CmdStringMid(char*, char*, int32_t&) {}
void Interpreter::CmdStringTrim(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdRandom(char*, char*, int32_t&) {}
void Interpreter::CmdIfInString(char*, char*, int32_t&, int32_t) {}
void Interpreter::CmdStringReplace(char*, char*, int32_t&) {}
void Interpreter::CmdStringGetPos(char*, char*, int32_t&) {}
