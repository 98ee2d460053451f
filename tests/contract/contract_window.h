// Helpers shared by the contract tests, built on the platform alone: a
// window of the program's own class whose handler notes what reaches it,
// a message pump, and starting a command line.
#pragma once

#include <string>

#include "platform/types.h"

namespace contract {

// What the handler of MakeWindow's windows noted: the creation and
// destruction messages, the timer expiries (each timer is stopped when it
// fires; the loop quits with 7 after three) and the last command.
extern int fired[8];
extern int firedCount;
extern int destroyed;
extern bool created;

platform::Window MakeWindow();

// Runs the message loop for `ms` milliseconds; returns the last command
// (the command message's wparam) that reached `window` meanwhile, or 0.
int PumpMessages(platform::Window window, int ms = 300);

// The order in which an enumeration met two windows: NoteOrder, given an
// Order as its context, makes `seen` 12 when `first` came first, 21 when
// `second` did (and 1 or 2 when only one was met).
struct Order {
    platform::Window first;
    platform::Window second;
    int seen;
};
bool NoteOrder(platform::Window w, void* context);

// Starts `commandLine` (shown normally) in `workingDir`.
platform::Process StartCommandLine(const std::string& commandLine,
                                   const char* workingDir = nullptr);

}  // namespace contract
