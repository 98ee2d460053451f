// The window commands and the window waits (window/window_commands.cpp),
// and the two ways of acting on a window that the process commands share.
#pragma once

#include <stdint.h>

#include "platform/types.h"

class Interpreter;

void CmdWinWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinActivate(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdShowState(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinClose(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinKill(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinMove(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinSetTitle(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfWinExist(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfWinActive(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetActiveStats(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);

// Run by the step engine on every tick while one of the window waits is
// pending (`kind` its Exec state): ends the wait when its condition holds
// or its time is up.
void WaitTick(Interpreter& in, int32_t kind);

// Brings a window to the foreground against the system's foreground lock.
void ForceForeground(platform::Window target);
// Makes a window go away even when it does not answer a close request.
void ForceCloseWindow(platform::Window window);
