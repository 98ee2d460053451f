// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the flow-control commands, in interp/flow_control.cpp. Every handler has
// the signature dispatch calls, (line, rest, pos, id).
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdGoto(char* line, char* rest, int32_t& pos, int32_t id);
void CmdGosub(char* line, char* rest, int32_t& pos, int32_t id);
void CmdReturn(char* line, char* rest, int32_t& pos, int32_t id);
void CmdRepeat(char* line, char* rest, int32_t& pos, int32_t id);
void CmdEndRepeat(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfExist(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfMsgBox(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfEqual(char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfCompare(char* line, char* rest, int32_t& pos, int32_t id);
