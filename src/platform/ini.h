// INI files: reading, setting and removing one key of a section. A file
// name without a directory refers to the Windows directory; section and key
// names compare without regard to case.
#pragma once

#include "platform/types.h"

namespace platform {

// Copies the value of `key` in `section` of `file` into `out` (capacity
// bytes, at most capacity - 1 characters, always terminated), or
// `defaultText` when the file, the section or the key does not exist.
void ReadIniValue(const char* file, const char* section, const char* key, const char* defaultText,
                  char* out, uint32_t capacity);
// Sets `key` in `section` to `value`, creating the file, the section and the
// key as needed. False when the file could not be written.
bool WriteIniValue(const char* file, const char* section, const char* key, const char* value);
// Removes `key` from `section`; the section stays. False when the file could
// not be written.
bool DeleteIniKey(const char* file, const char* section, const char* key);

}  // namespace platform
