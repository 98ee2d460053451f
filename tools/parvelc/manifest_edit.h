// The program's manifest read and edited as XML: the requested execution
// level found by its element (comments, processing instructions and
// character data skipped, a namespace prefix recognised), and set in place
// so that everything else stays byte for byte.
#pragma once

#include <string>

namespace parvelc {

// Sets the manifest's requested execution level ("asInvoker",
// "highestAvailable", "requireAdministrator"). The first
// requestedExecutionLevel element takes the level and any further one is
// removed, so that exactly one level is asked for; without one, the
// element is added inside the innermost of requestedPrivileges, security
// and trustInfo that the manifest has (with that element's prefix), else
// as a new trustInfo at the end of the assembly. False with `error` when
// the text is no manifest (no assembly element, a tag left open) or its
// element has no level attribute.
bool SetExecutionLevel(std::string& manifest, const std::string& level, std::string& error);

// The level the manifest asks for: the level attribute of its first
// requestedExecutionLevel element; empty when it has none.
std::string ExecutionLevelOf(const std::string& manifest);

}  // namespace parvelc
