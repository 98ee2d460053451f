// INI files on Windows: the private profile functions.
#include <windows.h>

#include "platform/ini.h"

namespace platform {

// Reads, writes and deletes single INI values; a read leaves a terminated string, cut to capacity
// if need be, or does not touch out when capacity is 0.
void ReadIniValue(const char* file, const char* section, const char* key, const char* defaultText,
                  char* out, uint32_t capacity) {
    if (capacity == 0) return;
    out[0] = '\0';
    GetPrivateProfileStringA(section, key, defaultText, out, capacity, file);
    out[capacity - 1] = '\0';
}

bool WriteIniValue(const char* file, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file) != 0;
}

bool DeleteIniKey(const char* file, const char* section, const char* key) {
    // The null value is what removes the key; an empty string would keep it.
    return WritePrivateProfileStringA(section, key, nullptr, file) != 0;
}

}  // namespace platform
