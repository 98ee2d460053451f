// Files on the sim: the Linux file system through stdio, with the script's
// Windows paths mapped onto it (docs/sim.md): backslashes become slashes,
// "Z:" is the Linux root, other drive letters are directories of their own.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace {

FILE* F(platform::File file) { return reinterpret_cast<FILE*>(file); }

// The directory that stands for drive `letter` (lower case).
std::string DriveRoot(char letter) {
    const std::string& set = sim::S().driveRoots[letter - 'a'];
    if (!set.empty()) return set;
    if (letter == 'z') return "/";
    // The default roots are made on first use, as a drive's root always exists.
    std::string root = std::string("/tmp/parvel-sim/") + letter;
    mkdir("/tmp/parvel-sim", 0777);
    mkdir(root.c_str(), 0777);
    return root;
}

// Opens `path` with `mode`; refuses directories, which Windows cannot open as
// files, and pipes and sockets (opening one would wait for a writer, and a
// read on it might never end). NUL in a directory that exists is the null
// device; the other device names lead to no device a program without a
// console or a port could open.
platform::File OpenMapped(const char* path, const char* mode) {
    std::string device = sim::DeviceName(path);
    if (device == "NUL" && sim::DeviceDirectoryExists(path))
        return reinterpret_cast<platform::File>(fopen("/dev/null", mode));
    if (!device.empty()) return nullptr;
    std::string linuxPath = sim::ResolvedMapPath(path);
    struct stat info;
    if (stat(linuxPath.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return nullptr;
    bool existed = stat(linuxPath.c_str(), &info) == 0;
    FILE* stream = fopen(linuxPath.c_str(), mode);
    if (stream == nullptr) return nullptr;
    if (!existed) sim::NoteEntryChange(linuxPath, true);
    if (fstat(fileno(stream), &info) != 0 || S_ISDIR(info.st_mode)) {
        fclose(stream);
        return nullptr;
    }
    return reinterpret_cast<platform::File>(stream);
}

}  // namespace

namespace sim {

std::string DeviceName(const char* path, std::string* written) {
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/' || *at == ':') name = at + 1;
    }
    std::string base;
    const char* end = name;
    for (; *end != '\0' && *end != '.' && *end != ' '; ++end)
        base += char(toupper(static_cast<unsigned char>(*end)));
    if (written != nullptr) written->assign(name, size_t(end - name));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kDevices) {
        if (base == device) return base;
    }
    bool numbered = base.size() == 4 &&
                    (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
                    base[3] >= '1' && base[3] <= '9';
    return numbered ? base : std::string();
}

bool DeviceDirectoryExists(const char* path) {
    const char* last = nullptr;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/') last = at;
    }
    if (last == nullptr) return true;                // the current directory
    std::string dir(path, size_t(last - path) + 1);  // "C:\" keeps its backslash
    if (dir.size() > 1 && !(dir.size() == 3 && dir[1] == ':')) dir.pop_back();
    struct stat info;
    std::string linuxDir = ResolvedMapPath(dir.c_str());
    return !linuxDir.empty() && stat(linuxDir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string MapPath(const char* path) {
    size_t rootLength = 0;
    return MapPathWithRoot(path, &rootLength);
}

std::string MapPathWithRoot(const char* path, size_t* rootLength) {
    *rootLength = 0;
    // "\\?\C:\..." is the path after the prefix, as Windows takes it.
    if (strncmp(path, "\\\\?\\", 4) == 0 && isalpha(static_cast<unsigned char>(path[4])) &&
        path[5] == ':') {
        path += 4;
    }
    if (SandboxActive()) return SandboxMapPath(path, rootLength);
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    if (result.size() < 2 || result[1] != ':' || !isalpha(static_cast<unsigned char>(result[0]))) {
        return result;
    }
    std::string root = DriveRoot(char(tolower(static_cast<unsigned char>(result[0]))));
    size_t rest = 2;
    while (rest < result.size() && result[rest] == '/')
        ++rest;
    if (root.empty() || root.back() != '/') root += '/';
    *rootLength = root.size() - 1;
    return root + result.substr(rest);
}

void SetDriveRoot(char letter, const char* linuxDir) {
    if (!isalpha(static_cast<unsigned char>(letter))) return;
    std::string dir(linuxDir == nullptr ? "" : linuxDir);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    S().driveRoots[tolower(static_cast<unsigned char>(letter)) - 'a'] = dir;
}

void SetProgramPath(const char* path) { S().programPath = path == nullptr ? "" : path; }

}  // namespace sim

namespace platform {

File OpenFileForRead(const char* path) {
    if (sim::Failing(sim::Service::FileOpen) || sim::Denied(path)) return nullptr;
    return OpenMapped(path, "rb");
}

File CreateFileForWrite(const char* path) {
    if (sim::Failing(sim::Service::FileOpen) || sim::Denied(path)) return nullptr;
    return OpenMapped(path, "w+b");
}

File OpenFileForAppend(const char* path) {
    if (sim::Failing(sim::Service::FileOpen) || sim::Denied(path)) return nullptr;
    return OpenMapped(path, "ab");
}

int64_t FileLength(File file) {
    if (file == nullptr || fflush(F(file)) != 0) return -1;
    struct stat info;
    if (fstat(fileno(F(file)), &info) != 0) return -1;
    return int64_t(info.st_size);
}

bool FileSeek(File file, int64_t position) {
    if (file == nullptr || position < 0) return false;
    return fseeko(F(file), off_t(position), SEEK_SET) == 0;
}

int32_t FileRead(File file, void* buffer, int32_t size) {
    if (file == nullptr || size <= 0) return 0;
    if (sim::Failing(sim::Service::FileRead)) return 0;
    return int32_t(fread(buffer, 1, size_t(size), F(file)));
}

// Every write reaches the file at once, as the system's unbuffered writes
// do: two handles on one file see each other's writes in order.
bool FileWrite(File file, const void* data, int32_t size) {
    if (file == nullptr || size < 0) return false;
    if (sim::Failing(sim::Service::FileWrite) || !sim::TakeWriteBudget(uint64_t(size)))
        return false;
    return fwrite(data, 1, size_t(size), F(file)) == size_t(size) && fflush(F(file)) == 0;
}

bool FileClose(File file) { return file != nullptr && fclose(F(file)) == 0; }

bool ReadFileStamp(File file, FileStamp* stamp) {
    struct stat info;
    if (file == nullptr || sim::Failing(sim::Service::FileStamp)) return false;
    if (fflush(F(file)) != 0 || fstat(fileno(F(file)), &info) != 0) return false;
    stamp->volume = uint64_t(info.st_dev);
    stamp->index = uint64_t(info.st_ino);
    stamp->size = int64_t(info.st_size);
    stamp->writeTime = uint64_t(info.st_mtim.tv_sec) * 1000000000u + uint64_t(info.st_mtim.tv_nsec);
    return true;
}

int GetProgramPath(char* out, int size) {
    if (size <= 0) return 0;
    const std::string& path = sim::S().programPath;
    if (path.empty() || path.size() >= size_t(size)) {
        out[0] = '\0';
        return 0;
    }
    memcpy(out, path.c_str(), path.size() + 1);
    return int(path.size());
}

}  // namespace platform
