// The handler table, declared here and defined above the command families
// (handlers/handler_table.cpp), the way the platform seam's declarations are
// met at link time: dispatch calls down through it and includes no family.
//
// Every handler has the one signature dispatch calls it with: `in` the
// interpreter's state, `pos` the position after the command word in
// `line`, `rest` the remainder of the line for a command of at most one
// parameter (otherwise scratch space), and `id` the command's id, which
// tells apart the commands that share a handler. Each family declares its
// handlers in its own header.
#pragma once

#include <stdint.h>

#include "lang/command_table.h"

class Interpreter;

using CommandHandler = void (*)(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);

// The handler of every row of lang/command_list.h, in table order.
extern const CommandHandler kCommandHandlers[kCommandCount];
