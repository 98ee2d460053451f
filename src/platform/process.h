// Programs the script starts, and the request to end the session.
#pragma once

#include "platform/types.h"

namespace platform {

// Starts a program from `commandLine` (the system finds the program from
// its first word; the buffer may be changed), in `workingDir` (null: the
// current directory), shown with `showCode`. The child inherits the whole
// environment. Returns its process, or null when it cannot be started.
Process StartProgram(char* commandLine, const char* workingDir, int showCode);
// Whether the process has ended; if so, `*exitCode` is its exit code (-1
// when the system cannot tell it).
bool ProcessEnded(Process process, int32_t* exitCode);
void CloseProcess(Process process);

// Obtains the right to shut the system down (NT family); false when the
// user does not hold it.
bool EnableShutdownPrivilege();
// Asks the system to log off, shut down, restart or power off (the
// system's flag word).
void RequestShutdown(uint32_t flags);

}  // namespace platform
