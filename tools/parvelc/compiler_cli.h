// The parvelc command: turns a script and the files it installs into a
// program (a copy of the runtime with the archive behind it), or lists the
// archive of a program.
#pragma once

#include <string>
#include <vector>

#include "tools/parvelc/source_path.h"

namespace parvelc {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the program could not be made, or the listing failed
constexpr int kExitUsage = 2;   // the command line is wrong

// Where a compile reads the source of a FileInstall name, given the
// script's directory: SourcePathFor (source_path.h) unless the caller gives its
// own, as the fuzz target does to keep every source inside its sandbox.
using SourceLocator = std::string (*)(const std::string& scriptDirectory, const std::string& name);

// Runs one parvelc command. `args` are the words after the program name,
// `selfPath` the running parvelc's own file (the default runtime is looked
// for beside it). Normal output is appended to `out`, warnings and errors
// to `err`. Returns the exit code.
int RunParvelc(const std::vector<std::string>& args, const std::string& selfPath, std::string& out,
               std::string& err, SourceLocator locateSource = nullptr);

// The files tried, in order, when no --runtime is given: for `target`
// (win32 or win64; empty when --target was not given, which means win32
// after a parvel.exe beside parvelc or above it), relative to `selfPath`.
std::vector<std::string> DefaultRuntimeCandidates(const std::string& selfPath,
                                                  const std::string& target = std::string());

}  // namespace parvelc
