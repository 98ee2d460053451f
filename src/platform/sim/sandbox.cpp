// The sim's sandbox: one fresh directory per run that holds every drive of
// the script, so that a tried script reads and writes nothing else. Paths
// are made full against the sim's current directory and their "." and ".."
// parts are resolved before mapping, so no path climbs out of its drive.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/sim/state.h"

namespace {

// What the files list compares of an entry: its kind, size, times and a
// hash of its contents (read in chunks, never held whole).
struct Fingerprint {
    bool directory = false;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;
    uint64_t hash = 0;
    bool SameStat(const Fingerprint& o) const {
        return directory == o.directory && size == o.size && modified == o.modified &&
               changed == o.changed;
    }
};
using Snapshot = std::map<std::string, Fingerprint>;  // by Windows path

struct Sandbox {
    bool active = false;
    std::string dir;         // the Linux directory of the run
    std::string mapped[26];  // drives the user mapped to a directory of their own
    Snapshot before;         // at the start
};

Sandbox& Box() {
    static Sandbox box;
    return box;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char DriveOf(const std::string& windowsPath) {
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' &&
        isalpha(static_cast<unsigned char>(windowsPath[0]))) {
        return char(tolower(static_cast<unsigned char>(windowsPath[0])));
    }
    return 'c';
}

// The Linux directory of drive `letter` (lower case), made on first use.
std::string RootOf(char letter) {
    Sandbox& box = Box();
    // `letter` must be 'a' to 'z', as it indexes the 26 entries; an empty entry means the drive is
    // not mapped.
    if (!box.mapped[letter - 'a'].empty()) return box.mapped[letter - 'a'];
    std::string root = box.dir + "/" + letter;
    // The result is ignored because from the second call on the directory already exists.
    mkdir(root.c_str(), 0755);
    return root;
}

// The drive letter and the parts of `path` made full against the current
// directory, with "." and ".." resolved ("C:\.." is "C:\", as on Windows).
char FullParts(const char* path, std::vector<std::string>* parts) {
    std::string p(path);
    // "\\?\C:\..." is the path after the prefix, as Windows takes it.
    if (p.size() >= 7 && p.compare(0, 4, "\\\\?\\") == 0 && p[5] == ':' &&
        isalpha(static_cast<unsigned char>(p[4]))) {
        p = p.substr(4);
    }
    std::string current = sim::S().currentDir;
    std::string full;
    if (p.size() >= 2 && p[1] == ':' && isalpha(static_cast<unsigned char>(p[0]))) {
        bool rooted = p.size() > 2 && IsSeparator(p[2]);
        // "C:name" is relative to the current directory when that is on C.
        if (!rooted && DriveOf(current) == DriveOf(p)) {
            full = current + "\\" + p.substr(2);
        } else {
            full = p;
        }
    } else if (!p.empty() && IsSeparator(p[0])) {
        full = current.substr(0, 2) + p;
    } else {
        full = current + "\\" + p;
    }
    char letter = DriveOf(full);
    size_t at = full.size() >= 2 && full[1] == ':' ? 2 : 0;
    while (at < full.size()) {
        size_t end = at;
        while (end < full.size() && !IsSeparator(full[end]))
            ++end;
        std::string part = full.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts->empty()) parts->pop_back();
            continue;
        }
        parts->push_back(part);
    }
    return letter;
}

std::string ReadAll(const std::string& linuxPath) {
    std::string data;
    FILE* in = fopen(linuxPath.c_str(), "rb");
    // A file that cannot be opened reads as empty, so callers cannot tell it from an empty file.
    if (in == nullptr) return data;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, in)) > 0)
        data.append(chunk, n);
    fclose(in);
    return data;
}

uint64_t HashOf(const std::string& linuxPath) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    int fd = open(linuxPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return hash;
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            hash = (hash ^ uint8_t(chunk[i])) * 1099511628211ull;
    }
    close(fd);
    return hash;
}

Fingerprint StatPrint(const struct stat& info) {
    Fingerprint print;
    print.directory = S_ISDIR(info.st_mode);
    print.size = print.directory ? 0 : uint64_t(info.st_size);
    print.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    print.changed = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return print;
}

// Every regular file and directory below `linuxDir`, under its Windows name
// `windowsDir\...` (a directory's with a final backslash). Links are not
// followed; pipes and devices are left out (reading one might never end).
// With `earlier`, a file whose size and times are as then keeps its hash
// unread.
void Walk(const std::string& linuxDir, const std::string& windowsDir, Snapshot* out,
          const Snapshot* earlier) {
    DIR* d = opendir(linuxDir.c_str());
    if (d == nullptr) return;
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string linuxPath = linuxDir + "/" + e->d_name;
        std::string windowsPath = windowsDir + "\\" + e->d_name;
        struct stat info;
        if (lstat(linuxPath.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            (*out)[windowsPath + "\\"] = StatPrint(info);
            Walk(linuxPath, windowsPath, out, earlier);
        } else if (S_ISREG(info.st_mode)) {
            Fingerprint print = StatPrint(info);
            auto then =
                earlier != nullptr ? earlier->find(windowsPath) : Snapshot::const_iterator();
            if (earlier != nullptr && then != earlier->end() && then->second.SameStat(print)) {
                print.hash = then->second.hash;
            } else {
                print.hash = HashOf(linuxPath);
            }
            (*out)[windowsPath] = print;
        }
    }
    closedir(d);
}

Snapshot TakeSnapshot(const Snapshot* earlier) {
    Snapshot files;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        Sandbox& box = Box();
        std::string root = box.mapped[letter - 'a'];
        if (root.empty()) root = box.dir + "/" + letter;
        std::string drive(1, char(letter - 32));
        Walk(root, drive + ":", &files, earlier);
    }
    return files;
}

// Makes the directories above `linuxPath` inside the sandbox.
void MakeParents(const std::string& linuxPath) {
    // The search starts behind the sandbox directory and its slash. For <dir>/c/x/y.txt it makes
    // <dir>/c and <dir>/c/x, but not the last part, which the caller creates. Failures of mkdir
    // surface when the caller opens its file.
    for (size_t slash = linuxPath.find('/', Box().dir.size() + 1); slash != std::string::npos;
         slash = linuxPath.find('/', slash + 1)) {
        mkdir(linuxPath.substr(0, slash).c_str(), 0755);
    }
}

// remove() handles files and empty directories alike, so a directory's entries must be visited
// before it. A nonzero result stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Copies the tree `from` into `to` (made if missing): directories and
// regular files; links are left out, so nothing in the copy leads outside.
bool CopyTree(const std::string& from, const std::string& to, std::string* error) {
    // Only the last level is made, and an existing directory is accepted, so a copy can be laid
    // over files already there.
    mkdir(to.c_str(), 0755);
    DIR* d = opendir(from.c_str());
    if (d == nullptr) {
        *error = "cannot read the directory " + from;
        return false;
    }
    bool ok = true;
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string source = from + "/" + e->d_name;
        std::string target = to + "/" + e->d_name;
        struct stat info;
        if (lstat(source.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            // The recursive call stands before `&& ok` so that an earlier failure does not skip
            // this subtree. Copying goes on after an error, and `error` ends up with the last
            // message.
            ok = CopyTree(source, target, error) && ok;
        } else if (S_ISREG(info.st_mode)) {
            std::string data = ReadAll(source);
            FILE* out = fopen(target.c_str(), "wb");
            if (out == nullptr || fwrite(data.data(), 1, data.size(), out) != data.size()) {
                *error = "cannot write " + target;
                ok = false;
            }
            if (out != nullptr) fclose(out);
        }
    }
    closedir(d);
    return ok;
}

}  // namespace

namespace sim {

bool SandboxActive() { return Box().active; }

// With "C:\work" current, "..\a/b.txt" gives the parts "a" and "b.txt" and so <root of c>/a/b.txt.
// The drive's own root comes back without a trailing slash. The target need not exist, but an
// unmapped drive's root directory is created on the way.
std::string SandboxMapPath(const char* path, size_t* rootLength) {
    std::vector<std::string> parts;
    char letter = FullParts(path, &parts);
    std::string result = RootOf(letter);
    if (rootLength != nullptr) *rootLength = result.size();
    for (const std::string& part : parts)
        result += "/" + part;
    return result;
}

bool OpenSandbox(std::string* error) {
    // A sandbox still open is deleted first, even if making the new one then fails.
    CloseSandbox(false);
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/parvel-sim-XXXXXX";
    // mkdtemp writes the unique name over the X's, so it needs a writable buffer ending in a NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        if (error != nullptr) *error = "cannot make a sandbox directory like " + pattern;
        return false;
    }
    Sandbox& box = Box();
    // This also drops drive mappings made before opening.
    box = Sandbox();
    box.dir = name.data();
    box.active = true;
    return true;
}

const std::string& SandboxDir() { return Box().dir; }

bool MapDrive(char letter, const char* linuxDir, std::string* error) {
    struct stat info;
    if (!isalpha(static_cast<unsigned char>(letter)) || linuxDir == nullptr ||
        stat(linuxDir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (error != nullptr)
            *error = std::string("not a directory: ") + (linuxDir ? linuxDir : "");
        return false;
    }
    char resolved[PATH_MAX];
    // The resolved absolute path keeps the mapping valid if the process later changes its working
    // directory.
    if (realpath(linuxDir, resolved) == nullptr) return false;
    Box().mapped[tolower(static_cast<unsigned char>(letter)) - 'a'] = resolved;
    return true;
}

bool SeedSandbox(const char* linuxDir, const char* windowsDir, std::string* error) {
    struct stat info;
    if (stat(linuxDir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = std::string("not a directory: ") + linuxDir;
        return false;
    }
    std::string target = SandboxMapPath(windowsDir);
    // CopyTree makes just the last directory of `target`, so those above it must exist first.
    MakeParents(target);
    return CopyTree(linuxDir, target, error);
}

bool PutSandboxFile(const char* windowsPath, const std::string& data) {
    std::string target = SandboxMapPath(windowsPath);
    MakeParents(target);
    FILE* out = fopen(target.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = fwrite(data.data(), 1, data.size(), out) == data.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered data may fail only when flushed.
    return fclose(out) == 0 && ok;
}

void MarkSandboxStart() { Box().before = TakeSnapshot(nullptr); }

std::vector<FileChange> SandboxChanges() {
    std::vector<FileChange> changes;
    const Snapshot& before = Box().before;
    Snapshot after = TakeSnapshot(&before);
    for (const auto& file : after) {
        auto old = before.find(file.first);
        if (old == before.end()) {
            changes.push_back({FileChange::Created, file.first});
        } else if (old->second.directory != file.second.directory ||
                   (!file.second.directory && (old->second.size != file.second.size ||
                                               old->second.hash != file.second.hash))) {
            changes.push_back({FileChange::Changed, file.first});
        }
    }
    for (const auto& file : before) {
        if (after.find(file.first) == after.end()) {
            changes.push_back({FileChange::Deleted, file.first});
        }
    }
    return changes;
}

void CloseSandbox(bool keep) {
    Sandbox& box = Box();
    if (!box.active) return;
    // FTW_DEPTH visits entries before their directory, as RemoveEntry needs, and FTW_PHYS removes
    // links themselves instead of following them.
    if (!keep) nftw(box.dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    box = Sandbox();
}

}  // namespace sim
