// The input commands (commands/input_commands.cpp): the mouse commands,
// input blocking and Send, over the key sender (input/key_sender.h).
#pragma once

#include <stdint.h>

class Interpreter;

void CmdClick(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdClickDrag(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdMouseMove(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdMouseGetPos(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdBlockInput(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSend(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
