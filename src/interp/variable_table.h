// The program's own table of variables: names matched without regard to
// case (A to Z), values of any length. It stands in front of the process
// environment: a name not yet in the table is read from the environment
// once, and what the script set is written back to the environment only
// when something outside the table is about to read it (a started program).
// Names with characters beyond ASCII stay in the environment itself, whose
// case rules for them are its own.
#pragma once

#include <stdint.h>

// The value of `name`, taken from the environment at the first look (empty
// when the environment has none); null when the caller must ask the
// environment itself (a name kept there, or memory ran out). `length`
// receives the value's length. The text stays valid until the next call
// that changes the table.
const char* LookUpVariable(const char* name, uint32_t* length);
// Sets `name` to `value` in the table; the environment follows at the next
// write-back (at once for a name kept there, or when memory ran out). False
// when the environment would refuse the name (empty, or
// '=' after the first character): then nothing changes.
bool StoreVariable(const char* name, const char* value);
// Writes every variable set since the last write-back into the environment.
void WriteVariablesToEnvironment();
// Forgets the table without writing it back: the interpreter's fresh start.
void ClearVariables();
