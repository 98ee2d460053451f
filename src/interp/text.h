// Text helpers of the interpreter: the fixed buffer sizes, bounded copies,
// case-insensitive comparison (letters A to Z only) and reading numbers.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A script line or value: 16,384 characters and a terminator.
constexpr int kMaxText = 16384;
constexpr int kTextSize = kMaxText + 1;
// Scratch buffers of the handlers and the dispatcher.
constexpr int kScratchSize = 16388;

// Copies `src` into `dst` (dstSize bytes), cut to fit, always terminated.
// Returns the number of characters copied.
size_t CopyText(char* dst, size_t dstSize, const char* src);
template <size_t N>
inline size_t CopyText(char (&dst)[N], const char* src) {
    return CopyText(dst, N, src);
}
// Appends `src` to the text in `dst`, cut to fit.
size_t AppendText(char* dst, size_t dstSize, const char* src);

inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
// Equality without regard to case, folding only A to Z. Inline: the line
// path compares command words and variable names with it on every line.
inline bool EqualsNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x == y) {
            if (x == '\0') return true;
        } else if (FoldCase(x) != FoldCase(y)) {
            return false;
        }
    }
}
bool StartsWithNoCase(const char* text, const char* prefix);

// The decimal value of a text: leading white space, an optional sign, then
// digits up to the first other character; no digit gives 0; 32-bit wrap.
int32_t DecimalValue(const char* text);
// "On" in any case means on; every other text, the empty one too, is off.
bool IsOn(const char* text);
// Writes `value` as signed decimal; `out` must hold 12 bytes. Returns the
// number of characters written.
int FormatDecimal(int32_t value, char* out);
