// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the dialog commands, in commands/dialog_commands.cpp (whose reply words
// commands/dialog_commands.h declares).
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdMsgBox(char* line, char* rest, int32_t& pos, int32_t id);
void CmdInputBox(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSplashTextOn(char* line, char* rest, int32_t& pos, int32_t id);
