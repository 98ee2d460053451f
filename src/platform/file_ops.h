// File operations for the file commands: a file search that delivers every
// match, deleting and copying files, creating and removing directories, and
// the open-file dialog. Paths are the script's own; the sim maps them onto
// the Linux file system (see docs/sim.md).
#pragma once

#include <stdint.h>

#include "platform/types.h"

namespace platform {

// The platform's path limit, terminator included.
constexpr int kMaxPathSize = 260;

struct FileSearchTag;
using FileSearch = FileSearchTag*;

// One match of a file search: its name (without a directory) and whether it
// is a directory.
struct FoundFile {
    char name[kMaxPathSize];
    bool isDirectory;
};

// Starts a search for `pattern` (a path whose last part may hold the
// wildcards * and ?; names match without regard to case) and fills `found`
// with the first match. Null when nothing matches.
FileSearch StartFileSearch(const char* pattern, FoundFile* found);
// Fills `found` with the next match; false when there is none.
bool NextFoundFile(FileSearch search, FoundFile* found);
void EndFileSearch(FileSearch search);

// Deletes a file (never a directory); false when it cannot be deleted.
bool DeleteFileAt(const char* path);
// Creates one directory whose parent exists; false when it cannot be
// created, also when it exists already.
bool CreateDirectoryAt(const char* path);
// Removes an empty directory; false otherwise.
bool RemoveEmptyDirectory(const char* path);
// Copies a file, replacing an existing target; false when the copy fails.
bool CopyFileTo(const char* from, const char* to);

enum class MoveResult {
    Moved,        // the file has its new name
    OtherVolume,  // the target lies on another volume: nothing was done
    Failed,       // nothing was done
};
// Gives a file (never a directory) a new path on the same volume, replacing
// an existing target file only when `replace` is set. A move to another
// volume is not tried: the caller copies and deletes.
MoveResult MoveFileTo(const char* from, const char* to, bool replace);

// The size in bytes of a file (not a directory); -1 when there is none.
int64_t FileSizeAt(const char* path);

// The attributes of a file or directory, as the system numbers them.
constexpr uint32_t kAttribReadOnly = 0x1;
constexpr uint32_t kAttribHidden = 0x2;
constexpr uint32_t kAttribSystem = 0x4;
constexpr uint32_t kAttribDirectory = 0x10;
constexpr uint32_t kAttribArchive = 0x20;
constexpr uint32_t kAttribNormal = 0x80;
constexpr uint32_t kAttribTemporary = 0x100;
constexpr uint32_t kAttribCompressed = 0x800;
constexpr uint32_t kAttribOffline = 0x1000;
// False when there is no such file or directory.
bool GetFileAttributesAt(const char* path, uint32_t* attributes);

// A file's time stamps, in local time.
enum class FileTimeKind { Modified, Created, Accessed };
struct FileDateTime {
    int year;    // four digits
    int month;   // 1..12
    int day;     // 1..31
    int hour;    // 0..23
    int minute;  // 0..59
    int second;  // 0..59
};
// One time stamp of a file or directory; false when it cannot be read.
bool GetFileTimeAt(const char* path, FileTimeKind kind, FileDateTime* out);
// Sets one time stamp; false when the file cannot be changed or the time
// is no valid date.
bool SetFileTimeAt(const char* path, FileTimeKind kind, const FileDateTime& time);

// Whether `c` is the first byte of a double-byte character of the system
// code page.
bool IsLeadByte(char c);

// Flags of the open-file dialog.
constexpr uint32_t kOpenFilePathMustExist = 0x800;
constexpr uint32_t kOpenFileMustExist = 0x1000;
constexpr uint32_t kOpenFileHideReadOnly = 0x4;

// Shows the modal open-file dialog owned by `owner`, with `title`, the
// filter list `filter` (pairs of NUL-ended texts, the list ended by a
// further NUL), the initial directory `initialDir` (empty: the system's
// choice) and `flags`. True when a file was chosen: `out` (at least
// kMaxPathSize bytes, `outSize` of them usable) then holds its full path.
// False when the user cancelled or the dialog failed.
bool ChooseFileToOpen(Window owner, const char* title, const char* filter, const char* initialDir,
                      uint32_t flags, char* out, int outSize);

}  // namespace platform
