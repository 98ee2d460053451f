// The path routines behind the file commands (commands/file_paths.cpp).
#pragma once

#include <stddef.h>

// The size of every path these routines assemble, terminator included.
constexpr size_t kAssembledPathSize = 264;
// The longest part SplitPath gives, without the terminator.
constexpr size_t kMaxPathPart = 255;

// The four parts of a path, whose concatenation is the path.
struct PathParts {
    char drive[3];
    char directory[kMaxPathPart + 1];
    char name[kMaxPathPart + 1];
    char extension[kMaxPathPart + 1];
};

// Splits `path` into drive ("X:" or empty), directory (up to and including
// the last backslash or slash), name and extension (from the last dot after
// the directory). False when a part was longer than kMaxPathPart and had to
// be cut: the parts then no longer name the same file.
bool SplitPath(const char* path, PathParts* parts);

// Whether a file search for `path` (which may hold the wildcards * and ?)
// finds at least one file or directory.
bool PathExists(const char* path);

// Deletes every file (not directory) that `pattern` matches. True when at
// least one was deleted and no deletion failed.
bool DeleteMatchingFiles(const char* pattern);

// Creates every missing directory along `path`. True when the whole path
// exists at the end.
bool CreateDirectoryPath(const char* path);

// Rebuilds `path` as drive + directory + name + extension into `out`
// (outSize bytes), an empty name and extension (a path ending in a
// backslash) made "*" and ".*", as a copy source or destination is read;
// `parts` receives the parts. False when a part was cut or the path does
// not fit.
bool CompletePattern(const char* path, PathParts* parts, char* out, size_t outSize);

// Copies every file that `source` matches to the target that
// MakeCopyTarget builds from `destination`; an existing target is replaced
// only when `overwrite` is set (otherwise the file is skipped). Both
// arguments (at least kAssembledPathSize bytes each) are rewritten in place
// with an empty name completed to "*.*". False when a copy failed or a path
// did not fit its buffer.
bool CopyMatchingFiles(char* source, char* destination, bool overwrite);

// Moves every file that `source` matches to the target MakeCopyTarget
// builds from `destination`, as CopyMatchingFiles copies; a move to
// another drive copies, then deletes the source once the copy is whole.
// An existing target is replaced only when `overwrite` is set; otherwise
// the file stays where it is. Returns how many files stayed so, or -1 when
// a move failed (the files moved before stay moved; no source is lost), a
// source named without wildcards is not there, or a path did not fit its
// buffer.
int MoveMatchingFiles(char* source, char* destination, bool overwrite);

// The copy target of the found file `found` for the destination pattern
// `pattern`, into `out` (outSize bytes). False when it does not fit.
bool MakeCopyTarget(const char* found, const char* pattern, char* out, size_t outSize);

// `pattern` with its first * replaced by `found` and any further * left
// out; `pattern` itself when it holds no *. False when it does not fit.
bool MergeNamePart(const char* found, const char* pattern, char* out, size_t outSize);
