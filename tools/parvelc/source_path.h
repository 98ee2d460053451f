// Where the compiler and the checker look for the source file of a
// FileInstall name.
#pragma once

#include <string>

namespace parvelc {

// How a FileInstall name becomes a source path: relative to the script's
// directory unless absolute; on Linux backslashes separate directories.
std::string SourcePathFor(const std::string& scriptDirectory, const std::string& name);

}  // namespace parvelc
