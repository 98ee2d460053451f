// The string and arithmetic commands (commands/string_commands.cpp).
#pragma once

#include <stdint.h>

class Interpreter;

void CmdEnvArithmetic(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringLeftRight(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringLen(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringMid(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringTrim(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdRandom(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfInString(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringReplace(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringGetPos(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdStringGetField(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
