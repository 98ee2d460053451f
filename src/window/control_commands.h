// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the control commands, the window getters and ControlWait, in
// window/control_commands.cpp.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdControlGetText(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlSetText(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlClick(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlSend(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlFocus(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlGetPos(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlCheck(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlChoose(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlGetList(char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlWait(char* line, char* rest, int32_t& pos, int32_t id);
void ControlWaitTick();
void CmdWinGetText(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetInfo(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetPos(char* line, char* rest, int32_t& pos, int32_t id);
