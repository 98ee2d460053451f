// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the string and arithmetic commands, in commands/string_commands.cpp.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdEnvArithmetic(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringLeftRight(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringLen(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringMid(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringTrim(char* line, char* rest, int32_t& pos, int32_t id);
void CmdRandom(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfInString(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringReplace(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringGetPos(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringGetField(char* line, char* rest, int32_t& pos, int32_t id);
