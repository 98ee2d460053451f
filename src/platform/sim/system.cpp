// System information on the sim: a version record and a current directory
// that tests set, and full paths in the script's own (Windows) form.
#include <string.h>

#include "platform/sim/state.h"
#include "platform/system.h"

namespace platform {

bool GetOsVersion(OsVersion* out) {
    const sim::State& s = sim::S();
    *out = OsVersion();
    out->major = s.osMajor;
    out->minor = s.osMinor;
    out->build = s.osBuild;
    out->platformId = s.osPlatformId;
    return true;
}

bool GetForegroundLockTimeout(uint32_t* ms) {
    *ms = sim::S().foregroundLockTimeout;
    return true;
}

bool SetForegroundLockTimeout(uint32_t ms) {
    sim::S().foregroundLockTimeout = ms;
    sim::S().foregroundLockChanges += 1;
    return true;
}

int GetFullPath(const char* path, char* out, int size, char** fileName) {
    // A path with a drive or a leading separator is full already; others
    // are taken relative to the current directory.
    std::string full = path;
    bool absolute = (full.size() >= 2 && full[1] == ':') ||
                    (!full.empty() && (full[0] == '\\' || full[0] == '/'));
    if (!absolute) {
        std::string dir = sim::S().currentDir;
        if (!dir.empty() && dir.back() != '\\') dir += '\\';
        full = dir + full;
    }
    if (full.size() + 1 > size_t(size) || size <= 0) {
        if (size > 0) out[0] = '\0';
        *fileName = out;
        return 0;
    }
    memcpy(out, full.c_str(), full.size() + 1);
    char* last = out;
    for (char* p = out; *p; ++p) {
        if (*p == '\\' || *p == '/') last = p + 1;
    }
    *fileName = last;
    return int(full.size());
}

int GetCurrentDir(char* out, int size) {
    const std::string& dir = sim::S().currentDir;
    if (size <= 0 || dir.size() + 1 > size_t(size)) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    memcpy(out, dir.c_str(), dir.size() + 1);
    return int(dir.size());
}

}  // namespace platform

namespace sim {

void SetOsVersion(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build) {
    S().osPlatformId = platformId;
    S().osMajor = major;
    S().osMinor = minor;
    S().osBuild = build;
}

void SetCurrentDir(const char* dir) { S().currentDir = dir; }
uint32_t ForegroundLockTimeout() { return S().foregroundLockTimeout; }
int ForegroundLockChanges() { return S().foregroundLockChanges; }

}  // namespace sim
