// The process and system commands (commands/process_commands.cpp).
#pragma once

#include <stdint.h>

class Interpreter;

void CmdRun(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdShutdown(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);

// Run by the step engine on every tick while RunWait waits for its child
// process.
void RunWaitTick(Interpreter& in);
