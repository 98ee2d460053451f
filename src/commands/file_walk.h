// Walking files and the lines of a file without reading them again: the
// place FileReadLine reached in the file it read last, and the sorted list
// of names FileFind made last. Both are plain functions over state of
// their own; neither holds a file open between calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Reads line `wanted` (1-based) of the text file `path` into `out` (at
// least kScratchSize bytes), without its line end, as FileReadLine gives
// it: a carriage return before a line feed is dropped, a byte 0x1A ends
// the file, a line longer than 16,382 characters comes in pieces that
// count as lines. When the file is the one read last, unchanged since (the
// same file, size and write time, and no write noted since), and `wanted`
// comes after the line read then, reading goes on from there; otherwise it
// starts at the top. False when the file cannot be opened, `wanted` is
// below 1 or the file has fewer lines; `out` is then unchanged.
bool ReadTextLine(const char* path, int32_t wanted, char* out);

// Notes that the script wrote the file `path` (appended to it, copied or
// moved onto it, installed it, deleted it, wrote an INI value to it): the
// next line read from it starts at the top.
void NoteFileWritten(const char* path);

// What FileFind lists.
enum class FindKinds { Files, Folders, Both };
// "files" (or empty), "folders" or "both", without regard to case; any
// other text gives Files and false.
bool ParseFindKinds(const char* text, FindKinds* kinds);

enum class FindResult { Found, PastTheEnd, NoMemory };
// The `n`-th name (1-based, without a directory) that `pattern` matches
// among `kinds`, in the order of names compared without regard to case,
// into `out` (outSize bytes). With `n` = 1, or another pattern or kinds
// than last time, the matches are listed and sorted anew; otherwise the
// list made then is read, so a loop that renames what it walks sees each
// file once. "." and ".." are never listed.
FindResult FindNthName(const char* pattern, FindKinds kinds, int32_t n, char* out, size_t outSize);

// Forgets the line place and the name list (part of a fresh program state).
void ResetFileWalks();
