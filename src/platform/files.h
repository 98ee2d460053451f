// Files as byte streams, for the archive reader and the file commands.
// Paths are the script's own (backslash separators, drive letters); the sim
// maps them onto the Linux file system (see docs/sim.md).
#pragma once

#include "platform/types.h"

namespace platform {

struct FileTag;
using File = FileTag*;

// Opens an existing file for reading raw bytes; null when it cannot be opened.
File OpenFileForRead(const char* path);
// Creates a file, or truncates an existing one, for writing raw bytes; null
// when it cannot be created.
File CreateFileForWrite(const char* path);
// Opens a file for appending raw bytes, creating it when it does not exist;
// every write goes to its end. Null when it cannot be opened.
File OpenFileForAppend(const char* path);
// The file's length in bytes, or -1.
int64_t FileLength(File file);
// Moves to an absolute position; false when the position cannot be reached.
bool FileSeek(File file, int64_t position);
// Reads up to `size` bytes at the current position; returns how many were read.
int32_t FileRead(File file, void* buffer, int32_t size);
// Writes `size` bytes; false when not all of them were written.
bool FileWrite(File file, const void* data, int32_t size);
// Closes the file; false when buffered data could not be written.
bool FileClose(File file);

// What tells one state of a file from another: the file itself (its index
// on its volume, and the volume where the system tells it cheaply, else 0:
// the caller compares the full path too), its size and its last write time
// (in the system's own units). Two stamps of one path that are equal in
// every field name the same file, unchanged, as far as the system can tell.
struct FileStamp {
    uint64_t volume;
    uint64_t index;
    int64_t size;
    uint64_t writeTime;
};
// The stamp of an open file; false when the system cannot tell it.
bool ReadFileStamp(File file, FileStamp* stamp);

// The full path of the running program's own file (at most size - 1
// characters); 0 when it cannot be had.
int GetProgramPath(char* out, int size);

}  // namespace platform
