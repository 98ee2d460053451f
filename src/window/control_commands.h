// The control commands, the window getters and ControlWait
// (window/control_commands.cpp): each names its window by title and text
// and a control by one of the names of lang/control_names.h.
#pragma once

#include <stdint.h>

class Interpreter;

void CmdControlGetText(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlSetText(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlClick(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlSend(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlFocus(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlGetPos(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlCheck(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlChoose(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlGetList(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdControlWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetText(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
// WinGetClass, WinGetProgram and WinGetId, told apart by `id`.
void CmdWinGetInfo(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
// SetTitleForms, On|Off: whether title parameters may begin with the window
// forms (window/window_finder.cpp reads them).
void CmdSetTitleForms(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetPos(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);

// Run by the step engine on every tick while ControlWait is pending: ends
// the wait when the control is there, shown and enabled, or its time is up.
void ControlWaitTick(Interpreter& in);
