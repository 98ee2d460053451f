// The commands of the script language (the 98 and those after them): their ids, names as the table
// stores them, and minimum parameter counts, all made from the one list in
// lang/command_list.h.
#pragma once

#include <stdint.h>

#include "lang/command_list.h"

// A command's index in the table, named in CamelCase after the command's
// name as the reference writes it (Cmd::WinWait, Cmd::IfWinExist); the
// name the table stores is in the list's name column.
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
// The 98 commands of the language keep their ids; new ones follow them.
static_assert(Cmd::FileCopy == 97, "the first 98 commands keep their ids");
static_assert(kCommandCount < 255, "a line's memo holds the id + 1 in 8 bits");

// The names, one after another, each ended by a zero byte. A table row
// holds its name's offset here, not a pointer: the table then needs no
// relocations and takes 3 bytes a row.
inline constexpr char kCommandNameText[] =
#define PARVEL_COMMAND_NAME(id, name, minParams, handler) name "\0"
    PARVEL_COMMANDS(PARVEL_COMMAND_NAME);
#undef PARVEL_COMMAND_NAME

// Where the name of command `id` starts in kCommandNameText.
constexpr uint16_t CommandNameOffset(int32_t id) {
    uint16_t offset = 0;
    for (; id > 0; --id) {
        while (kCommandNameText[offset] != '\0')
            ++offset;
        ++offset;
    }
    return offset;
}

struct CommandInfo {
    uint16_t nameOffset;
    uint8_t minParams;
    const char* name() const { return kCommandNameText + nameOffset; }
};

inline constexpr CommandInfo kCommandTable[kCommandCount] = {
#define PARVEL_COMMAND_INFO(id, name, minParams, handler) {CommandNameOffset(Cmd::id), minParams},
    PARVEL_COMMANDS(PARVEL_COMMAND_INFO)
#undef PARVEL_COMMAND_INFO
};
static_assert(sizeof kCommandNameText < 65536, "the offsets fit 16 bits");

// The CommandId whose name equals `word` without regard to case, or -1.
int32_t FindCommand(const char* word);
