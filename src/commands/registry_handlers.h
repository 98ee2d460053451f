// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the registry and INI commands, in commands/registry_commands.cpp (whose
// root key names commands/registry_commands.h declares).
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdRegRead(char* line, char* rest, int32_t& pos, int32_t id);
void CmdRegWrite(char* line, char* rest, int32_t& pos, int32_t id);
void CmdRegDelete(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIniRead(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIniWrite(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIniDelete(char* line, char* rest, int32_t& pos, int32_t id);
