// The 98 commands of the script language: their ids, names as the table
// stores them, and minimum parameter counts, all made from the one list in
// lang/command_list.h.
#pragma once

#include <stdint.h>

#include "lang/command_list.h"

// A command's index in the table. The names are the table's own.
namespace Cmd {
enum Id : int32_t {
#define PARVEL_COMMAND_ID(id, name, minParams, handler) id,
    PARVEL_COMMANDS(PARVEL_COMMAND_ID)
#undef PARVEL_COMMAND_ID
};
}  // namespace Cmd

#define PARVEL_COMMAND_ONE(id, name, minParams, handler) +1
constexpr int kCommandCount = 0 PARVEL_COMMANDS(PARVEL_COMMAND_ONE);
#undef PARVEL_COMMAND_ONE
static_assert(kCommandCount == 98, "the language has 98 commands");

struct CommandInfo {
    const char* name;
    int32_t minParams;
};

extern const CommandInfo kCommandTable[kCommandCount];

// The CommandId whose name equals `word` without regard to case, or -1.
int32_t FindCommand(const char* word);
