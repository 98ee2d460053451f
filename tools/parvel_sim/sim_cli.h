// parvel-sim's command: runs a script (or a program made by parvelc) on the
// simulated desktop, on its virtual clock, inside a fresh sandbox directory,
// and prints what the script did (docs/parvel-sim.md).
#pragma once

#include <string>
#include <vector>

namespace parvelsim {

// Runs parvel-sim with the words of its command line, the program's name
// left out. The trace goes to standard output, messages about the run itself
// to standard error; returns the exit code (docs/exit-codes.md).
int RunParvelSim(const std::vector<std::string>& args);

}  // namespace parvelsim
