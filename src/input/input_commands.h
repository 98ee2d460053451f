// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the mouse commands and input blocking, in input/mouse.cpp, and Send, in
// input/key_sender.cpp.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdClick(char* line, char* rest, int32_t& pos, int32_t id);
void CmdClickDrag(char* line, char* rest, int32_t& pos, int32_t id);
void CmdMouseMove(char* line, char* rest, int32_t& pos, int32_t id);
void CmdMouseGetPos(char* line, char* rest, int32_t& pos, int32_t id);
void CmdBlockInput(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSend(char* line, char* rest, int32_t& pos, int32_t id);
