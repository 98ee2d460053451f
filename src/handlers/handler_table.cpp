// The handler table: made from the command list, one handler per row. It
// is the one file that sees every family; dispatch (interp/dispatch.cpp)
// reaches the handlers only through it.
#include "interp/handler_table.h"

#include "commands/dialog_commands.h"
#include "commands/file_commands.h"
#include "commands/input_commands.h"
#include "commands/process_commands.h"
#include "commands/registry_commands.h"
#include "commands/string_commands.h"
#include "interp/flow_commands.h"
#include "interp/settings_commands.h"
#include "interp/variable_commands.h"
#include "lang/command_list.h"
#include "window/control_commands.h"
#include "window/window_commands.h"

const CommandHandler kCommandHandlers[kCommandCount] = {
#define PARVEL_COMMAND_HANDLER(command, name, minParams, handler) handler,
    PARVEL_COMMANDS(PARVEL_COMMAND_HANDLER)
#undef PARVEL_COMMAND_HANDLER
};
