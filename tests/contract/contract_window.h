// A window of the program's own class for the contract tests: its handler
// notes the creation and destruction messages and the timer expiries (each
// timer stopped when it fires; the loop quits with 7 after three).
#pragma once

#include "platform/types.h"

namespace contract {

extern int fired[8];
extern int firedCount;
extern int destroyed;
extern bool created;

platform::Window MakeWindow();

}  // namespace contract
