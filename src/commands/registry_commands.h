// The registry and INI commands (commands/registry_commands.cpp). Their
// root key names are the language's own (lang/registry_roots.h).
#pragma once

#include <stdint.h>

#include "lang/registry_roots.h"

class Interpreter;

void CmdRegRead(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdRegWrite(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdRegDelete(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIniRead(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIniWrite(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIniDelete(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
