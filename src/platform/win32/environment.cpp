// The process environment on Windows; its names are case-insensitive.
#include <windows.h>

#include "platform/environment.h"

namespace platform {

bool SetEnvVar(const char* name, const char* value) {
    return SetEnvironmentVariableA(name, value) != 0;
}

uint32_t GetEnvVar(const char* name, char* out, uint32_t outSize) {
    if (outSize == 0) return 0;
    out[0] = '\0';
    DWORD result = GetEnvironmentVariableA(name, out, outSize);
    if (result >= outSize) {
        out[0] = '\0';  // did not fit: the result is the size needed
    } else {
        out[result] = '\0';
    }
    return result;
}

}  // namespace platform
