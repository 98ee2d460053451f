// The checks on parvelc's output and the clean-up of an interrupted write.
#include "tools/parvelc/output_guard.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace parvelc {
namespace {

// Separators of a Windows path, where device names live.
bool IsWindowsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

#ifdef _WIN32

// The volume serial number and the two halves of the file index name a file on disk whatever path
// leads to it.
struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    // Access 0 asks for attributes only, so a file that may not be read can still be identified.
    // Sharing everything avoids a clash with handles open elsewhere, and the backup flag is what
    // lets a directory be opened.
    HANDLE file =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

// Why the existing `output` must stay, or an empty text when it may go.
std::string KindThatMustStay(const std::string& output) {
    DWORD attributes = GetFileAttributesA(output.c_str());
    // Nothing can be looked up at this path, so there is nothing to protect; the empty text lets
    // the output be written.
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::string();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
    // The type can only be asked of an open handle. If the open fails, this test is skipped and
    // the attributes alone decide.
    HANDLE file = CreateFileA(output.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(file);
        CloseHandle(file);
        if (type != FILE_TYPE_DISK) return "is a device, not a file";
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) return "is read-only";
    return std::string();
}

#else

struct FileIdentity {
    dev_t device;
    ino_t inode;
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    // stat follows symbolic links, so a link and its target get the same device and inode.
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    identity = {info.st_dev, info.st_ino};
    return true;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

std::string KindThatMustStay(const std::string& output) {
    struct stat info;
    if (stat(output.c_str(), &info) != 0) return std::string();
    if (S_ISDIR(info.st_mode)) return "is a directory";
    if (S_ISFIFO(info.st_mode)) return "is a named pipe, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "is a device, not a file";
    if (!S_ISREG(info.st_mode)) return "is not a regular file";
    // The permission bits, not access(): they hold for root as well.
    if ((info.st_mode & 0222) == 0 || access(output.c_str(), W_OK) != 0) return "is read-only";
    return std::string();
}

#endif

// Path of the one temporary file to remove on a signal; an empty string means none. It is a fixed
// array so that the handler can use it without allocating.
char temporaryOutput[4096];

// Removes the registered file, then restores the default action and raises the signal again, so
// the process still ends by that signal instead of carrying on.
void RemoveTemporaryAndEnd(int signal_number) {
    if (temporaryOutput[0] != '\0') remove(temporaryOutput);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

// Reduces the path to its last component, without extension and in capitals: "C:\out\nul.tar.gz"
// gives "nul.tar.gz", then "nul", then "NUL", which is reserved.
bool IsReservedDeviceName(const std::string& path) {
    size_t start = path.size();
    while (start > 0 && !IsWindowsSeparator(path[start - 1]))
        --start;
    std::string name = path.substr(start);
    size_t end = name.find('.');
    if (end != std::string::npos) name.resize(end);
    // Spaces left before the dot do not count: "aux .txt" is cut to "aux " and then to "aux".
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kDevices)
        if (name == device) return true;
    // COM1 to COM9 and LPT1 to LPT9 match; "COM0" fails the digit range and "COM10" the length.
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
           name[3] >= '1' && name[3] <= '9';
}

// Sets `reason` only when it returns false. The kind of the output is tested first, then its
// identity against each input.
bool OutputIsReplaceable(const std::string& output, const std::vector<std::string>& inputs,
                         std::string& reason) {
#ifdef _WIN32
    if (IsReservedDeviceName(output)) {
        reason = "the output " + output +
                 " is named after a Windows device, so nothing would reach the disk. Choose "
                 "another name with -o.";
        return false;
    }
#endif
    std::string kind = KindThatMustStay(output);
    if (!kind.empty()) {
        reason = "the output " + output + " " + kind +
                 " and is not replaced. Choose another output with -o.";
        return false;
    }
    FileIdentity target;
    if (!IdentityOf(output, target)) return true;  // a new file
    for (const std::string& input : inputs) {
        FileIdentity source;
        // Comparing identities rather than path texts also catches "./a" against "a", or two hard
        // links to one file. An input that cannot be identified is passed over.
        if (IdentityOf(input, source) && SameIdentity(source, target)) {
            reason = "the output " + output + " is the same file as " + input +
                     ", which would be lost. Choose another output with -o.";
            return false;
        }
    }
    return true;
}

// Holds one path at a time, a later call replacing the earlier one. The handlers are installed on
// the first call that stores a path and stay for the rest of the run.
void RegisterTemporaryOutput(const std::string& path) {
    // A path cut to fit could name another file: such a one is not kept.
    if (path.size() >= sizeof temporaryOutput) return;
    memcpy(temporaryOutput, path.c_str(), path.size() + 1);
    static bool installed = false;
    if (installed) return;
    installed = true;
    signal(SIGINT, RemoveTemporaryAndEnd);
    signal(SIGTERM, RemoveTemporaryAndEnd);
#ifndef _WIN32
    signal(SIGHUP, RemoveTemporaryAndEnd);
#endif
}

// Clearing the first byte is enough, as the handler tests only that; a later signal then ends the
// process without removing anything.
void ForgetTemporaryOutput() { temporaryOutput[0] = '\0'; }

}  // namespace parvelc
