// Program entry and exit, shared by the Windows runtime and the sim runner.
#pragma once

#include <stdint.h>

// The process exit code: 0 unless the script's Exit gives one.
extern int32_t ExitCode;

// Runs the whole program on the command line (without the program's own
// name) and returns the exit code.
int ProgramMain(const char* commandLine);
