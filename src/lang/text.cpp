// Text helpers of the language.
#include "lang/text.h"

#include <string.h>

size_t CopyText(char* dst, size_t dstSize, const char* src) {
    if (dstSize == 0) return 0;
    // The limit leaves one byte for the terminator: with dstSize 4, "abcdef" becomes "abc".
    size_t n = strnlen(src, dstSize - 1);
    // Source and destination may overlap, which memcpy would not allow.
    memmove(dst, src, n);
    dst[n] = '\0';
    return n;
}

size_t AppendText(char* dst, size_t dstSize, const char* src) {
    size_t used = strnlen(dst, dstSize);
    // Without a terminator inside the buffer there is no end to append at, so `dst` stays
    // unchanged.
    if (used >= dstSize) return 0;
    return CopyText(dst + used, dstSize - used, src);
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    // A text shorter than the prefix fails at its own terminator, before anything behind it is
    // read.
    for (; *prefix; ++text, ++prefix) {
        if (FoldCase(*text) != FoldCase(*prefix)) return false;
    }
    return true;
}

int32_t DecimalValue(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // Unsigned, so long numbers wrap with defined behaviour: "4294967295" gives -1.
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + uint32_t(*p - '0');
    if (negative) value = 0u - value;
    return int32_t(value);
}

namespace {
int32_t Clamp32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}
}  // namespace

// Widening one operand first makes the operation 64-bit, so it cannot overflow before the clamp.
int32_t SaturatingAdd(int32_t a, int32_t b) { return Clamp32(int64_t(a) + b); }
int32_t SaturatingMultiply(int32_t a, int32_t b) { return Clamp32(int64_t(a) * b); }

bool IsOn(const char* text) { return EqualsNoCase(text, "on"); }

bool IsLabel(const char* text) {
    size_t length = strlen(text);
    return length > 0 && text[length - 1] == ':';
}

int FormatUnsigned64(uint64_t value, char* out) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
    return n;
}

bool IsFileStampDate(int year, int month, int day, int hour, int minute, int second) {
    static const int kDaysIn[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1601 || year > 30827 || month < 1 || month > 12) return false;
    if (day < 1 || day > kDaysIn[month - 1] || (month == 2 && day == 29 && !leap)) return false;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

void FormatTimeStamp(int year, int month, int day, int hour, int minute, int second, char* out) {
    const int parts[6] = {year, month, day, hour, minute, second};
    int at = 0;
    for (int i = 0; i < 6; ++i) {
        int value = parts[i] < 0 ? 0 : parts[i];
        for (int digit = i == 0 ? 1000 : 10; digit > 0; digit /= 10)
            out[at++] = char('0' + value / digit % 10);
    }
    out[at] = '\0';
}

// Not FormatUnsigned64: on the 32-bit runtime a 64-bit division is a call
// for every digit, and this one formats numbers on the line path.
int FormatUnsigned(uint32_t value, char* out) {
    char digits[10];
    int n = 0;
    // Runs at least once, so 0 still yields a digit; digits arrive lowest first and are reversed
    // below.
    do {
        digits[n++] = char('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
    return n;
}

int FormatDecimal(int32_t value, char* out) {
    if (value >= 0) return FormatUnsigned(uint32_t(value), out);
    *out = '-';
    // Negating as unsigned also handles INT32_MIN, whose magnitude 2147483648 does not fit
    // int32_t.
    return 1 + FormatUnsigned(0u - uint32_t(value), out + 1);
}
