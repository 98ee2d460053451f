// The script's variables: the program's table in front of the process
// environment (variable_table.h), the built-in names, the clipboard name,
// expansion of %name% references and ERRORLEVEL.
#pragma once

#include <stdint.h>

#include "interp/variable_table.h"

// Assigns a variable; the name clipboard writes the clipboard instead.
void SetVariable(const char* name, const char* value);
// Reads a variable (built-in names first, then the table, which reads the
// environment for a name the script never set) into `out`,
// cut at `limit` characters; `out` holds limit + 1 bytes. A longer value,
// from the environment or the clipboard, gives its first `limit` characters.
void GetVariable(const char* name, char* out, int32_t limit);
// Replaces every %name% reference of `line` (a buffer of 16,385 bytes) in
// place. False, with the line unchanged, when a reference is not closed.
bool ExpandVariables(char* line);
// Sets ERRORLEVEL to `value` in decimal.
void ErrorLevel(int32_t value);
