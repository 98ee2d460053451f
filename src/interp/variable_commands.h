// The command that sets a variable (interp/variable_commands.cpp).
#pragma once

#include <stdint.h>

class Interpreter;

void CmdSetEnv(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
