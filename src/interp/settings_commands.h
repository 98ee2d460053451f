// The commands that only change a setting or make one platform call
// (interp/settings_commands.cpp). ExeScript and Quit do nothing.
#pragma once

#include <stdint.h>

class Interpreter;

void CmdDoNothing(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetKeyDelay(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSleep(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetTitleMatchMode(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdHideParvelWin(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdDetectHiddenText(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinGetActiveTitle(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdExit(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdWinMinimizeAll(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdBreak(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetWinDelay(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSplashTextOff(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdAdlibOn(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdAdlibOff(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringCaseSense(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetBatchLines(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetStoreCapslockMode(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSetCapslockState(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdHideParvelDebug(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
