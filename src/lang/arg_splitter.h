// Taking arguments out of a script line: ArgSplitter and TrimBlanks.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The delimiter value that takes the rest of the line.
constexpr char kRestOfLine = '\0';

// Copies the characters of `line` from `pos` up to the next unescaped
// `delimiter` (or to the end of the line when the delimiter is kRestOfLine)
// into `out`, resolving backslash escapes and trimming blanks, and moves
// `pos` past the delimiter. Returns true when a delimiter was asked for and
// the line ended first. `out` receives at most outSize - 1 characters.
bool ArgSplitter(char delimiter, const char* line, char* out, size_t outSize, int32_t& pos);
template <size_t N>
inline bool ArgSplitter(char delimiter, const char* line, char (&out)[N], int32_t& pos) {
    return ArgSplitter(delimiter, line, out, N, pos);
}

// The pattern of a command with two parameters and an optional third:
// takes `first` and `second` with the comma and, only when both found their
// comma, the rest of the line into `last`. Whatever the line does not reach
// is left empty. Every buffer holds kScratchSize bytes.
void TakeTwoAndRest(const char* line, int32_t& pos, char* first, char* second, char* last);

// Removes spaces and tabs at both ends of `text`, in place.
void TrimBlanks(char* text);
