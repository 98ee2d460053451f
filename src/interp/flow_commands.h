// The flow-control commands (interp/flow_commands.cpp).
#pragma once

#include <stdint.h>

class Interpreter;

void CmdGoto(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdGosub(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdReturn(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdRepeat(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdEndRepeat(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfMsgBox(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfEqual(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfCompare(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
