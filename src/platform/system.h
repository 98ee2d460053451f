// System information and settings that start-up reads and changes: the
// version record, the foreground lock time-out, paths and the current
// directory.
#pragma once

#include "platform/types.h"

namespace platform {

struct OsVersion {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformId;  // 2 for the NT family
    char servicePack[128];
};
// Fills `out` from the system's version record; false when it cannot be read.
bool GetOsVersion(OsVersion* out);

// The system-wide foreground lock time-out, in milliseconds.
bool GetForegroundLockTimeout(uint32_t* ms);
bool SetForegroundLockTimeout(uint32_t ms);

// The full path of `path` into `out` (size bytes); `*fileName` points at
// its last part inside `out`. Returns the length, 0 on failure.
int GetFullPath(const char* path, char* out, int size, char** fileName);
// The current directory (without a trailing separator, except for a root).
int GetCurrentDir(char* out, int size);

}  // namespace platform
