// File operations on the sim: Linux calls on the mapped paths (docs/sim.md).
// The file search finds every directory part without regard to case and
// matches the last part with * and ?, as Windows does; it also delivers the
// "." and ".." entries of a directory, as Windows does. The open-file
// dialog is answered from the queue the test fills.
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"
#include "platform/system.h"

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Windows-style wildcard match without regard to case; "*.*" also matches
// names without a dot, and a pattern ending in "." matches names without one.
bool WildMatch(const char* pattern, const char* name) {
    if (strcmp(pattern, "*.*") == 0) return true;
    std::string trimmed(pattern);
    if (trimmed.size() > 1 && trimmed.back() == '.' && strchr(name, '.') == nullptr) {
        trimmed.pop_back();
    }
    pattern = trimmed.c_str();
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

// The mapped path made absolute, and in `rootLength` the length of the
// directory at its start that is taken as it is: the drive's root, or the
// working directory that a relative path is put below.
std::string LinuxPath(const char* path, size_t* rootLength) {
    std::string p = sim::MapPathWithRoot(path, rootLength);
    if (p.empty() || p[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return std::string();
        p = std::string(cwd) + "/" + p;
        *rootLength = strlen(cwd);
    }
    return p;
}

std::string Folded(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        c = char(tolower(static_cast<unsigned char>(c)));
    return folded;
}

int64_t ChangeTime(const struct stat& info) {
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// The name in directory `dir` that is `part` without regard to case, from
// the directory's listing (made again only when the directory changed
// behind the sim's back), or null.
const std::string* FindNoCase(const std::string& dir, const std::string& part) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    sim::DirectoryListing& listing = sim::S().listings[dir];
    if (listing.changed != ChangeTime(info) || listing.inode != uint64_t(info.st_ino)) {
        listing.byFolded.clear();
        listing.changed = ChangeTime(info);
        listing.inode = uint64_t(info.st_ino);
        if (DIR* d = opendir(dir.c_str())) {
            while (struct dirent* e = readdir(d))
                listing.byFolded.emplace(Folded(e->d_name), e->d_name);
            closedir(d);
        }
    }
    auto hit = listing.byFolded.find(Folded(part));
    return hit != listing.byFolded.end() ? &hit->second : nullptr;
}

// A mapped (Linux) path with every part below its first `rootLength`
// characters that exists spelled as on disk, found without regard to case,
// as Windows finds it; the parts from the first missing one on are kept as
// written. The root itself is never looked up: the directories above a
// drive are not the script's, and a name there that differs only in case
// leads elsewhere.
std::string ResolvedLinux(const std::string& mapped, size_t rootLength) {
    if (rootLength > mapped.size()) rootLength = mapped.size();
    std::string result = mapped.substr(0, rootLength);
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    size_t at = rootLength;
    bool missing = false;
    while (at <= mapped.size()) {
        size_t end = mapped.find('/', at);
        if (end == std::string::npos) end = mapped.size();
        std::string part = mapped.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        std::string name = part;
        if (!missing && part != "." && part != "..") {
            // The name as written first: one lookup, not a listing, for
            // the common case (a directory cannot hold two names that
            // differ only in case for Windows, so the exact one is it).
            struct stat exact;
            if (lstat((result + "/" + part).c_str(), &exact) == 0) {
                result += "/" + part;
                continue;
            }
            const std::string* found = FindNoCase(result.empty() ? "/" : result, part);
            missing = found == nullptr;
            if (found != nullptr) name = *found;
        }
        result += "/" + name;
    }
    return result.empty() ? "/" : result;
}

// Whether `resolved` stays inside its drive's root (its first `rootLength`
// characters) with its symbolic links followed: a link in a mapped
// directory must not lead the script out of it. A link that leads nowhere
// counts as leading out (writing through it would make a file elsewhere).
bool InsideRoot(const std::string& resolved, size_t rootLength) {
    char realRoot[PATH_MAX];
    if (realpath(resolved.substr(0, rootLength).c_str(), realRoot) == nullptr) return false;
    const size_t rootSize = strlen(realRoot);
    std::string probe = resolved;
    while (probe.size() > rootLength) {
        char real[PATH_MAX];
        if (realpath(probe.c_str(), real) != nullptr) {
            return strncmp(real, realRoot, rootSize) == 0 &&
                   (real[rootSize] == '\0' || real[rootSize] == '/' || rootSize == 1);
        }
        struct stat info;
        if (lstat(probe.c_str(), &info) == 0) return false;  // a link that leads nowhere
        probe.erase(probe.rfind('/'));
    }
    return true;
}

std::string Resolved(const char* path) {
    size_t rootLength = 0;
    std::string mapped = LinuxPath(path, &rootLength);
    if (mapped.empty()) return mapped;
    std::string resolved = ResolvedLinux(mapped, rootLength);
    if (sim::SandboxActive() && !InsideRoot(resolved, rootLength)) return std::string();
    return resolved;
}

struct Match {
    std::string name;
    bool isDirectory;
};

// Every match of `pattern`, in the order the directory lists them.
std::vector<Match> Matches(const char* pattern) {
    std::vector<Match> found;
    size_t length = strlen(pattern);
    if (length == 0 || pattern[length - 1] == '\\' || pattern[length - 1] == '/') return found;
    size_t rootLength = 0;
    std::string mapped = LinuxPath(pattern, &rootLength);
    size_t slash = mapped.rfind('/');
    if (mapped.empty() || slash == std::string::npos || slash + 1 == mapped.size()) return found;
    // The directory parts are found without regard to case; the last part
    // is the pattern matched against the names in that directory.
    std::string last = mapped.substr(slash + 1);
    std::string dir =
        slash == 0 ? std::string() : ResolvedLinux(mapped.substr(0, slash), rootLength);
    if (dir == "/") dir.clear();
    if (sim::SandboxActive() && !InsideRoot(dir.empty() ? "/" : dir, rootLength)) return found;
    if (last.find_first_of("*?") == std::string::npos) {
        // A device name, in a directory that exists, is found as a file
        // under the name the path spells, without its extension.
        std::string written;
        if (!sim::DeviceName(pattern, &written).empty()) {
            if (sim::DeviceDirectoryExists(pattern)) found.push_back({written, false});
            return found;
        }
        // One name: looked up, not listed (a search for each new file of
        // a loop would make the loop quadratic).
        const std::string* name = FindNoCase(dir.empty() ? "/" : dir, last);
        struct stat info;
        if (name != nullptr && name->size() < size_t(platform::kMaxPathSize) &&
            stat((dir + "/" + *name).c_str(), &info) == 0) {
            found.push_back({*name, S_ISDIR(info.st_mode)});
        }
        return found;
    }
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (d == nullptr) return found;
    while (struct dirent* e = readdir(d)) {
        if (!WildMatch(last.c_str(), e->d_name)) continue;
        if (strlen(e->d_name) >= size_t(platform::kMaxPathSize)) continue;
        struct stat info;
        std::string full = dir + "/" + e->d_name;
        bool isDirectory = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        found.push_back({e->d_name, isDirectory});
    }
    closedir(d);
    return found;
}

struct Search {
    std::vector<Match> matches;
    size_t next = 0;
};

void Fill(const Match& match, platform::FoundFile* found) {
    snprintf(found->name, sizeof found->name, "%s", match.name.c_str());
    found->isDirectory = match.isDirectory;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the directory `path` (or, with `parentOf`, the one that holds
// `path`) the current directory, when it exists.
void MoveCurrentDir(const std::string& path, bool parentOf) {
    if (path.empty()) return;
    char full[platform::kMaxPathSize];
    char* name = nullptr;
    if (platform::GetFullPath(path.c_str(), full, sizeof full, &name) == 0) return;
    if (parentOf) *name = '\0';
    size_t length = strlen(full);
    if (length > 3 && full[length - 1] == '\\') full[length - 1] = '\0';
    struct stat info;
    if (stat(sim::MapPath(full).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    sim::S().currentDir = full;
}

}  // namespace

namespace sim {

void QueueFileChoice(const char* path) { S().fileChoices.push_back(path == nullptr ? "" : path); }

void QueueFileCancel() { S().fileChoices.push_back(""); }

const std::vector<FileDialogRecord>& FileDialogs() { return S().fileDialogs; }

}  // namespace sim

namespace platform {

FileSearch StartFileSearch(const char* pattern, FoundFile* found) {
    Search* search = new Search;
    search->matches = Matches(pattern);
    if (search->matches.empty()) {
        delete search;
        return nullptr;
    }
    Fill(search->matches[0], found);
    search->next = 1;
    return reinterpret_cast<FileSearch>(search);
}

bool NextFoundFile(FileSearch handle, FoundFile* found) {
    Search* search = reinterpret_cast<Search*>(handle);
    if (search == nullptr || search->next >= search->matches.size()) return false;
    Fill(search->matches[search->next++], found);
    return true;
}

void EndFileSearch(FileSearch handle) { delete reinterpret_cast<Search*>(handle); }

bool DeleteFileAt(const char* path) {
    if (sim::Failing(sim::Service::FileDelete) || sim::Denied(path)) return false;
    if (!sim::DeviceName(path).empty()) return false;  // a device is never deleted
    std::string mapped = Resolved(path);
    // Windows refuses to delete a read-only file; the sim takes a file
    // without any write permission for one, as Wine does.
    struct stat info;
    if (stat(mapped.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return false;
    }
    if (IsDirectory(mapped) || unlink(mapped.c_str()) != 0) return false;
    sim::NoteEntryChange(mapped, false);
    return true;
}

bool CreateDirectoryAt(const char* path) {
    if (sim::Failing(sim::Service::Directory) || sim::Denied(path)) return false;
    // A directory made as the null device succeeds and makes nothing, as
    // under Wine; every other device refuses.
    std::string device = sim::DeviceName(path);
    if (!device.empty()) return device == "NUL" && sim::DeviceDirectoryExists(path);
    std::string mapped = Resolved(path);
    if (mkdir(mapped.c_str(), 0777) != 0) return false;
    sim::NoteEntryChange(mapped, true);
    return true;
}

bool RemoveEmptyDirectory(const char* path) {
    if (sim::Failing(sim::Service::Directory) || sim::Denied(path)) return false;
    if (!sim::DeviceName(path).empty()) return false;  // a device is no directory
    // A drive's root cannot be removed, even empty (its directory may be a
    // mapped one of the user's).
    size_t rootLength = 0;
    std::string mapped = LinuxPath(path, &rootLength);
    if (mapped.find_first_not_of('/', rootLength) == std::string::npos) return false;
    std::string resolved = Resolved(path);
    if (rmdir(resolved.c_str()) != 0) return false;
    sim::NoteEntryChange(resolved, false);
    return true;
}

bool CopyFileTo(const char* from, const char* to) {
    if (sim::Failing(sim::Service::FileCopy) || sim::Denied(from) || sim::Denied(to)) return false;
    // A device is never copied from; a copy to the null device reads the
    // source and keeps nothing; the other devices cannot be opened.
    if (!sim::DeviceName(from).empty()) return false;
    std::string targetDevice = sim::DeviceName(to);
    bool toNull = targetDevice == "NUL" && sim::DeviceDirectoryExists(to);
    if (!targetDevice.empty() && !toNull) return false;
    std::string source = Resolved(from);
    std::string target = Resolved(to);
    struct stat sourceInfo, targetInfo;
    if (stat(source.c_str(), &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode) ||
        S_ISFIFO(sourceInfo.st_mode) || S_ISSOCK(sourceInfo.st_mode))
        return false;
    if (toNull) return true;
    // Windows refuses to copy a file onto itself (the source is open).
    if (stat(target.c_str(), &targetInfo) == 0 &&
        (S_ISDIR(targetInfo.st_mode) ||
         (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino))) {
        return false;
    }
    if (!sim::TakeWriteBudget(uint64_t(sourceInfo.st_size))) return false;  // the disk is full
    FILE* in = fopen(source.c_str(), "rb");
    if (in == nullptr) return false;
    FILE* out = fopen(target.c_str(), "wb");
    if (out == nullptr) {
        fclose(in);
        return false;
    }
    bool ok = true;
    char block[8192];
    size_t got;
    while ((got = fread(block, 1, sizeof block, in)) > 0) {
        if (fwrite(block, 1, got, out) != got) {
            ok = false;
            break;
        }
    }
    if (ferror(in)) ok = false;
    fclose(in);
    if (fclose(out) != 0) ok = false;
    return ok;
}

MoveResult MoveFileTo(const char* from, const char* to, bool replace) {
    if (sim::Failing(sim::Service::FileMove) || sim::Denied(from) || sim::Denied(to)) {
        return MoveResult::Failed;
    }
    // Each drive letter is a volume of its own, whatever Linux directories
    // stand for them.
    char fromFull[kMaxPathSize], toFull[kMaxPathSize];
    char* name = nullptr;
    if (GetFullPath(from, fromFull, sizeof fromFull, &name) == 0 ||
        GetFullPath(to, toFull, sizeof toFull, &name) == 0) {
        return MoveResult::Failed;
    }
    std::string source = Resolved(from);
    std::string target = Resolved(to);
    struct stat sourceInfo, targetInfo;
    if (stat(source.c_str(), &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode)) {
        return MoveResult::Failed;
    }
    if (Fold(fromFull[0]) != Fold(toFull[0])) return MoveResult::OtherVolume;
    if (stat(target.c_str(), &targetInfo) == 0) {
        if (S_ISDIR(targetInfo.st_mode) || !replace) return MoveResult::Failed;
        // A file renamed onto itself (the same name in another case) stays.
        bool same =
            targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino;
        if (!same && (targetInfo.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return MoveResult::Failed;  // Windows does not replace a read-only file
        }
    }
    if (rename(source.c_str(), target.c_str()) == 0) return MoveResult::Moved;
    return errno == EXDEV ? MoveResult::OtherVolume : MoveResult::Failed;
}

int64_t FileSizeAt(const char* path) {
    if (sim::Denied(path)) return -1;
    struct stat info;
    if (stat(Resolved(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    return int64_t(info.st_size);
}

bool GetFileAttributesAt(const char* path, uint32_t* attributes) {
    if (sim::Denied(path)) return false;
    struct stat info;
    if (stat(Resolved(path).c_str(), &info) != 0) return false;
    // As Wine reports them: a directory, or an archive file; read-only
    // without any write permission.
    *attributes = S_ISDIR(info.st_mode) ? kAttribDirectory : kAttribArchive;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) *attributes |= kAttribReadOnly;
    return true;
}

bool GetFileTimeAt(const char* path, FileTimeKind kind, FileDateTime* out) {
    if (sim::Denied(path)) return false;
    std::string resolved = Resolved(path);
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0) return false;
    // Linux keeps no creation time that can be set: the sim keeps the ones
    // set, and takes the earlier of the change and write times otherwise.
    time_t seconds = info.st_mtime;
    if (kind == FileTimeKind::Accessed) seconds = info.st_atime;
    if (kind == FileTimeKind::Created) {
        auto set = sim::S().createdTimes.find(resolved);
        seconds = set != sim::S().createdTimes.end() ? time_t(set->second)
                                                     : std::min(info.st_ctime, info.st_mtime);
    }
    // The sim's local time is universal time, as its calendar is.
    struct tm parts;
    if (gmtime_r(&seconds, &parts) == nullptr) return false;
    *out = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    return true;
}

bool SetFileTimeAt(const char* path, FileTimeKind kind, const FileDateTime& time) {
    if (sim::Failing(sim::Service::FileTimes) || sim::Denied(path)) return false;
    static const int kDaysIn[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
    // The system's file times begin in 1601; its conversion refuses what is
    // no date.
    if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12 ||
        time.day < 1 || time.day > kDaysIn[time.month - 1] ||
        (time.month == 2 && time.day == 29 && !leap) || time.hour < 0 || time.hour > 23 ||
        time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59) {
        return false;
    }
    std::string resolved = Resolved(path);
    struct stat info;
    if (stat(resolved.c_str(), &info) != 0) return false;
    struct tm parts = {};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    time_t seconds = timegm(&parts);
    if (kind == FileTimeKind::Created) {
        sim::S().createdTimes[resolved] = int64_t(seconds);
        return true;
    }
    struct timespec times[2];
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    struct timespec& set = kind == FileTimeKind::Accessed ? times[0] : times[1];
    set.tv_sec = seconds;
    set.tv_nsec = 0;
    return utimensat(AT_FDCWD, resolved.c_str(), times, 0) == 0;
}

bool IsLeadByte(char) {
    return false;  // the sim's code page has single-byte characters only
}

bool ChooseFileToOpen(Window owner, const char* title, const char* filter, const char* initialDir,
                      uint32_t flags, char* out, int outSize) {
    if (outSize <= 0) return false;
    out[0] = '\0';
    sim::FileDialogRecord record;
    record.owner = owner;
    record.title = title == nullptr ? "" : title;
    if (filter != nullptr) {
        const char* at = filter;
        while (*at != '\0') {
            size_t length = strlen(at);
            record.filter.append(at, length + 1);
            at += length + 1;
        }
    }
    record.initialDir = initialDir == nullptr ? "" : initialDir;
    record.flags = flags;
    sim::AppendToLog(sim::S().fileDialogs, record);
    // The dialog makes the directory it shows the current one: the initial
    // directory when it opens, the chosen file's on OK.
    MoveCurrentDir(record.initialDir, false);
    std::deque<std::string>& choices = sim::S().fileChoices;
    std::string choice;
    if (!choices.empty()) {
        choice = choices.front();
        choices.pop_front();
    }
    // An empty reply is a cancel; a path too long for the buffer fails, as
    // the real dialog does.
    bool chosen = !choice.empty() && choice.size() < size_t(outSize);
    sim::Trace("dialog", "file dialog \"" + record.title + "\" -> " +
                             (chosen ? "\"" + choice + "\"" : std::string("cancelled")));
    if (!chosen) return false;
    memcpy(out, choice.c_str(), choice.size() + 1);
    MoveCurrentDir(choice, true);
    return true;
}

}  // namespace platform

namespace sim {

std::string ResolvedMapPath(const char* path) { return Resolved(path); }

void NoteEntryChange(const std::string& linuxPath, bool added) {
    size_t slash = linuxPath.rfind('/');
    if (slash == std::string::npos) return;
    std::string dir = slash == 0 ? "/" : linuxPath.substr(0, slash);
    auto at = S().listings.find(dir);
    struct stat info;
    if (at == S().listings.end() || stat(dir.c_str(), &info) != 0) return;
    std::string name = linuxPath.substr(slash + 1);
    if (added) {
        at->second.byFolded.emplace(Folded(name), name);
    } else {
        at->second.byFolded.erase(Folded(name));
    }
    at->second.changed = ChangeTime(info);
}

}  // namespace sim
