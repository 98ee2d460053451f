// The process and system commands (commands/process_commands.cpp), and
// the commands that find, await and end processes by name and ClipWait
// (commands/process_find_commands.cpp).
#pragma once

#include <stdint.h>

class Interpreter;

void CmdRun(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdShutdown(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);

// Run by the step engine on every tick while RunWait waits for its child
// process.
void RunWaitTick(Interpreter& in);

void CmdProcessExist(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdProcessWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdProcessClose(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdClipWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
// Run by the step engine on every tick while ProcessWait or
// ProcessWaitClose (`kind`) waits, and while ClipWait waits.
void ProcessWaitTick(Interpreter& in, int32_t kind);
void ClipWaitTick(Interpreter& in);
