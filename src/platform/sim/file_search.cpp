// The file search on the sim: the script's path is mapped onto the Linux
// file system, every directory part is found without regard to case, and
// the last part is matched with the wildcards * and ?, as Windows does.
#include <dirent.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_search.h"
#include "platform/sim/sim.h"

namespace {

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Windows-style wildcard match without regard to case; "*.*" also matches
// names without a dot.
bool WildMatch(const char* pattern, const char* name) {
    if (strcmp(pattern, "*.*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern != '*' && Fold(*pattern) == Fold(*name))) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// The script's path on the Linux file system, as the sim's files see it
// (docs/sim.md); relative paths start at the current directory.
std::string LinuxPath(const char* path) {
    std::string p = sim::MapPath(path);
    if (p.empty() || p[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return std::string();
        p = std::string(cwd) + "/" + p;
    }
    return p;
}

std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (d == nullptr) return names;
    while (struct dirent* e = readdir(d))
        names.push_back(e->d_name);
    closedir(d);
    return names;
}

}  // namespace

namespace platform {

bool AnyFileMatches(const char* pattern) {
    size_t length = strlen(pattern);
    if (length == 0 || pattern[length - 1] == '\\' || pattern[length - 1] == '/') return false;
    std::string mapped = LinuxPath(pattern);
    if (mapped.empty()) return false;
    std::vector<std::string> parts;
    std::string part;
    for (char c : mapped.substr(1)) {
        if (c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    if (parts.empty()) return false;

    std::string dir;  // resolved so far, without a trailing slash ("" is the root)
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string next;
        for (const std::string& name : Entries(dir)) {
            if (strcasecmp(name.c_str(), parts[i].c_str()) == 0) {
                next = name;
                break;
            }
        }
        if (next.empty()) return false;
        dir += "/" + next;
    }
    for (const std::string& name : Entries(dir)) {
        if (WildMatch(parts.back().c_str(), name.c_str())) return true;
    }
    return false;
}

}  // namespace platform
