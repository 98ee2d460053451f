// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the command that sets a variable, in interp/variables.cpp.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdSetEnv(char* line, char* rest, int32_t& pos, int32_t id);
