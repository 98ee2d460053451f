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

// Calls `visit` with the id and the program file's name (without a
// directory, e.g. "notepad.exe") of every running process, until it
// returns false.
using ProcessVisitor = bool (*)(uint32_t id, const char* programName, void* context);
void EnumerateProcesses(ProcessVisitor visit, void* context);
// The id of the running program's own process.
uint32_t OwnProcessId();
// Ends the process `id`: its top-level windows are asked to close, and when
// it has not ended `ms` later, it is ended by force (exit code 1). Never the
// running program itself. While it is awaited, `keepWaiting` (when not
// null) is asked every 50 ms or so; when it says no, nothing more is done.
// True when the process has ended.
bool EndProcess(uint32_t id, uint32_t ms, bool (*keepWaiting)());

// Obtains the right to shut the system down (NT family); false when the
// user does not hold it.
bool EnableShutdownPrivilege();
// Asks the system to log off, shut down, restart or power off (the
// system's flag word).
void RequestShutdown(uint32_t flags);

}  // namespace platform
