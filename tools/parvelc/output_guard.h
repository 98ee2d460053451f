// What parvelc may write to: the output is refused, before anything is
// written, when replacing it would destroy something that is not an old
// program (a device, a pipe, a directory, a read-only file, one of the
// compile's own inputs), and a temporary file that an interrupted compile
// leaves is removed.
#pragma once

#include <string>
#include <vector>

namespace parvelc {

// True when `output` may be replaced by a new program. `inputs` are the
// files the compile reads (script, runtime, icon, FileInstall and --add
// sources); they are compared by file identity, not by name. On false,
// `reason` is a sentence for the user.
bool OutputIsReplaceable(const std::string& output, const std::vector<std::string>& inputs,
                         std::string& reason);

// The name part of `path` names a device on Windows (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, with any extension): such a path opens the
// device, not a file.
bool IsReservedDeviceName(const std::string& path);

// While a temporary output exists, an interrupt (Ctrl+C, SIGINT, SIGTERM)
// removes it before the process ends. Register once the file is created;
// forget once it is renamed or removed.
void RegisterTemporaryOutput(const std::string& path);
void ForgetTemporaryOutput();

}  // namespace parvelc
