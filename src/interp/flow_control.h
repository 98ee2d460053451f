// Flow control helpers shared with the file commands.
#pragma once

// Whether a file search for `path` (which may hold the wildcards * and ?)
// finds at least one file or directory.
bool PathExists(const char* path);
