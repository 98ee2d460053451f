// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the commands that only change a setting or make one platform call, in
// interp/dispatch.cpp. Exescript and Quit do nothing.
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

// The setting handlers here turn the text that Dispatch leaves in `rest` into a number or an
// on/off flag and store it in shared state for later use.
void CmdDoNothing(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetKeyDelay(char* line, char* rest, int32_t& pos, int32_t id);
// Does not block: the time is added to NextInterval, so Sleep 100 on top of a pending 500 gives
// 600.
void CmdSleep(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetTitleMatchMode(char* line, char* rest, int32_t& pos, int32_t id);
void CmdHideParvelWin(char* line, char* rest, int32_t& pos, int32_t id);
void CmdDetectHiddenText(char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetActiveTitle(char* line, char* rest, int32_t& pos, int32_t id);
// With an empty `rest` the exit code keeps its earlier value.
void CmdExit(char* line, char* rest, int32_t& pos, int32_t id);
// `id` picks the message code; WinDelay is added even when no taskbar is found.
void CmdWinMinimizeAll(char* line, char* rest, int32_t& pos, int32_t id);
void CmdBreak(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetWinDelay(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSplashTextOff(char* line, char* rest, int32_t& pos, int32_t id);
void CmdAdlibOn(char* line, char* rest, int32_t& pos, int32_t id);
void CmdAdlibOff(char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringCaseSense(char* line, char* rest, int32_t& pos, int32_t id);
// Clamps to 1..32767, so 0 becomes 1 and 40000 becomes 32767.
void CmdSetBatchLines(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetStoreCapslockMode(char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetCapslockState(char* line, char* rest, int32_t& pos, int32_t id);
void CmdHideParvelDebug(char* line, char* rest, int32_t& pos, int32_t id);
