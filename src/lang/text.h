// Text helpers of the language: the fixed buffer sizes, bounded copies,
// case-insensitive comparison (letters A to Z only) and reading numbers.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A script line or value: 16,384 characters and a terminator.
constexpr int kMaxText = 16384;
constexpr int kTextSize = kMaxText + 1;
// Scratch buffers of the handlers and the dispatcher.
constexpr int kScratchSize = 16388;
// Comments across the code quote these sizes as numbers.
static_assert(kMaxText == 16384 && kTextSize == 16385 && kScratchSize == 16388,
              "the sizes the comments quote");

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
// Sums and products of milliseconds: they stop at the largest (or
// smallest) 32-bit value instead of wrapping, so a pause or a time-out never
// becomes shorter because it was asked to be longer.
int32_t SaturatingAdd(int32_t a, int32_t b);
int32_t SaturatingMultiply(int32_t a, int32_t b);
// The language's 32-bit arithmetic wraps modulo 2^32. Done on unsigned
// numbers, so that it never depends on signed overflow.
inline int32_t WrappingAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrappingSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t WrappingMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// "On" in any case means on; every other text, the empty one too, is off.
bool IsOn(const char* text);
// A label: a line, or a line's first word, that ends with a colon.
bool IsLabel(const char* text);
// Writes `value` as signed decimal; `out` must hold 12 bytes. Returns the
// number of characters written.
int FormatDecimal(int32_t value, char* out);
// The same for an unsigned value (a registry DWORD); `out` holds 11 bytes.
int FormatUnsigned(uint32_t value, char* out);
// The same for a 64-bit value (a file size); `out` holds 21 bytes.
int FormatUnsigned64(uint64_t value, char* out);
// Whether the parts name a time that a file's time stamp can hold: a year
// from 1601 to 30827, a month from 1 to 12, a day that month has, and a
// time of day from 00:00:00 to 23:59:59.
bool IsFileStampDate(int year, int month, int day, int hour, int minute, int second);
// A date and time as YYYYMMDDHHMMSS (each part with leading zeros, cut to
// its digits); `out` holds 15 bytes.
void FormatTimeStamp(int year, int month, int day, int hour, int minute, int second, char* out);
