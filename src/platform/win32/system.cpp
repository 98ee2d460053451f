// System information and settings on Windows.
#include <string.h>
#include <windows.h>

#include "platform/system.h"

namespace platform {

bool GetOsVersion(OsVersion* out) {
    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    static_assert(sizeof info == 148, "the record's 148 bytes");
    // The system tells the record's layout by its size, so this must be set before the call.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return false;
    out->major = info.dwMajorVersion;
    out->minor = info.dwMinorVersion;
    out->build = info.dwBuildNumber;
    out->platformId = info.dwPlatformId;
    lstrcpynA(out->servicePack, info.szCSDVersion, sizeof out->servicePack);
    return true;
}

bool GetForegroundLockTimeout(uint32_t* ms) {
    DWORD value = 0;
    if (!SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &value, 0)) return false;
    *ms = value;
    return true;
}

bool SetForegroundLockTimeout(uint32_t ms) {
    // Setting takes the number itself in the pointer argument, where reading takes an address.
    // SPIF_SENDCHANGE announces the change without writing it to the user's profile.
    return SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                                 reinterpret_cast<void*>(uintptr_t(ms)), SPIF_SENDCHANGE) != 0;
}

int GetFullPath(const char* path, char* out, int size, char** fileName) {
    *fileName = nullptr;
    DWORD length = GetFullPathNameA(path, DWORD(size), out, fileName);
    // A buffer too small gives the size needed, terminator included: a path of 10 characters with
    // size 10 gives 11, and the result is emptied.
    if (length == 0 || length >= DWORD(size)) {
        if (size > 0) out[0] = '\0';
        *fileName = out;
        return 0;
    }
    // A path ending in a backslash has no file part; the name then points at the terminator and
    // reads as empty text.
    if (*fileName == nullptr) *fileName = out + length;
    return int(length);
}

int GetCurrentDir(char* out, int size) {
    DWORD length = GetCurrentDirectoryA(DWORD(size), out);
    if (length == 0 || length >= DWORD(size)) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    return int(length);
}

}  // namespace platform
