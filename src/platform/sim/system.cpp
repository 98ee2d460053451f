// System information on the sim: a version record and a current directory
// that tests set, and full paths in the script's own (Windows) form.
#include <string.h>

#include <string>
#include <vector>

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
    // As the system does: a path is taken relative to the current
    // directory (a leading separator: to the root of its drive), both
    // separators are accepted and "." and ".." parts are resolved, never
    // above the root. A trailing separator stays; an empty path has no
    // full path.
    const std::string& current = sim::S().currentDir;
    std::string root = current.size() >= 2 && current[1] == ':' ? current.substr(0, 2) : "C:";
    std::string rest = path;
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (rest.size() >= 2 && rest[1] == ':') {
        root = rest.substr(0, 2);
        rest = rest.substr(2);
        if (rest.empty() || !separator(rest[0])) {
            // A drive without a separator: relative to that drive's
            // directory, which the sim keeps only for the current drive.
            bool sameDrive = (root[0] | 0x20) == (current[0] | 0x20);
            rest = (sameDrive ? current.substr(2) : std::string()) + "\\" + rest;
        }
    } else if (rest.empty() || !separator(rest[0])) {
        rest = current.substr(root.size()) + "\\" + rest;
    }
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !separator(rest[i])) {
            part += rest[i];
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    std::string full = root;
    for (const std::string& p : parts)
        full += "\\" + p;
    bool trailing = !rest.empty() && separator(rest.back());
    if (parts.empty() || trailing) full += '\\';
    if (size <= 0 || full.size() + 1 > size_t(size) || path[0] == '\0') {
        if (size > 0) out[0] = '\0';
        *fileName = out;
        return 0;
    }
    memcpy(out, full.c_str(), full.size() + 1);
    *fileName = out + full.find_last_of('\\') + 1;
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
