// The script's variables. They live in the program's own table, seeded from
// the environment the program inherited and written back to it before a
// program is started (variable_table.h); the built-in names
// (lang/builtin_names.h) are computed when read, the name clipboard reaches the
// system clipboard, and %name% references are expanded before a line runs.
#include "interp/variables.h"

#include <stdlib.h>
#include <string.h>

#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variable_table.h"
#include "lang/arg_splitter.h"
#include "lang/builtin_names.h"
#include "platform/clipboard.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/timing.h"

namespace {

// The built-in names, searched in this order.
enum BuiltinRow {
    kRowClipboard,
    kRowSec,
    kRowMin,
    kRowHour,
    kRowMonthDay,
    kRowMonth,
    kRowYear,
    kRowWeekDay,
    kRowYearDay,
    kRowBatchLines,
    kRowTickCount,
    kRowNow,
    kBuiltinCount
};
static_assert(kBuiltinCount == kBuiltinNameCount, "a row for every built-in name");

const char kClipboardOverflow[] = "Parvel Clipboard overflow";

int FindBuiltin(const char* name) {
    // Every built-in name begins with A_ or is CLIPBOARD.
    char first = FoldCase(name[0]);
    if (first != 'a' && first != 'c') return -1;
    for (int row = 0; row < kBuiltinCount; ++row) {
        if (EqualsNoCase(name, kBuiltinNames[row])) return row;
    }
    return -1;
}

// Writes `value` in decimal with at least `minDigits` digits (leading zeros).
void FormatNumber(int32_t value, int minDigits, char* out, int32_t limit) {
    char digits[12];
    FormatDecimal(value, digits);
    char text[16];
    int n = 0;
    if (value >= 0) {
        for (int pad = int(strlen(digits)); pad < minDigits; ++pad)
            text[n++] = '0';
    }
    CopyText(text + n, sizeof text - size_t(n), digits);
    CopyText(out, size_t(limit) + 1, text);
}

// The environment's value of `name`, for when the table could not take it
// (out of memory). A value too long for `limit` is read whole into a block
// of the size the environment reports and cut.
void GetEnvValue(const char* name, char* out, int32_t limit) {
    uint32_t needed = platform::GetEnvVar(name, out, uint32_t(limit) + 1);
    if (needed <= uint32_t(limit)) return;
    char* whole = static_cast<char*>(platform::AllocateBlock(needed));
    if (whole == nullptr) return;  // `out` stays empty
    uint32_t length = platform::GetEnvVar(name, whole, needed);
    if (length < needed) CopyText(out, size_t(limit) + 1, whole);
    free(whole);
}

bool NeedsEscape(char c) { return c == '\\' || c == ',' || c == '%'; }

}  // namespace

void SetVariable(const char* name, const char* value) {
    if (FoldCase(name[0]) == 'c' && EqualsNoCase(name, "clipboard")) {
        platform::WriteClipboardText(programRecord.MainWindow, value);
        return;
    }
    StoreVariable(name, value);
}

void GetVariable(const char* name, char* out, int32_t limit) {
    if (limit < 0) limit = 0;
    out[0] = '\0';
    int row = FindBuiltin(name);
    // One reading of the clock serves the time name of this call (only the
    // time names need it).
    platform::LocalTime now = {};
    if ((row >= kRowSec && row <= kRowYearDay) || row == kRowNow) now = platform::ReadLocalTime();
    switch (row) {
        case kRowClipboard:
            if (platform::ReadClipboardText(programRecord.MainWindow, out, uint32_t(limit)) ==
                platform::ClipboardRead::Unreadable) {
                CopyText(out, size_t(limit) + 1, kClipboardOverflow);
            }
            return;
        case kRowSec: FormatNumber(now.second, 2, out, limit); return;
        case kRowMin: FormatNumber(now.minute, 2, out, limit); return;
        case kRowHour: FormatNumber(now.hour, 2, out, limit); return;
        case kRowMonthDay: FormatNumber(now.monthDay, 2, out, limit); return;
        case kRowMonth: FormatNumber(now.month, 2, out, limit); return;
        case kRowYear: FormatNumber(now.year, 1, out, limit); return;
        case kRowWeekDay: FormatNumber(now.weekDay + 1, 1, out, limit); return;  // 1 = Sunday
        case kRowYearDay: FormatNumber(now.yearDay + 1, 1, out, limit); return;  // 1-based
        case kRowBatchLines: FormatNumber(interpreter.BatchLines, 1, out, limit); return;
        case kRowTickCount: {
            char digits[11];
            FormatUnsigned(platform::TickCount(), digits);
            CopyText(out, size_t(limit) + 1, digits);
            return;
        }
        case kRowNow: {
            char stamp[15];
            FormatTimeStamp(now.year, now.month, now.monthDay, now.hour, now.minute, now.second,
                            stamp);
            CopyText(out, size_t(limit) + 1, stamp);
            return;
        }
        default: break;
    }
    uint32_t length = 0;
    const char* value = LookUpVariable(name, &length);
    if (value == nullptr) {
        GetEnvValue(name, out, limit);
    } else {
        if (length > uint32_t(limit)) length = uint32_t(limit);
        memcpy(out, value, length);
        out[length] = '\0';
    }
    out[limit] = '\0';
}

bool ExpandVariables(char* line) {
    // A line without a percent sign comes out as it went in.
    if (strchr(line, '%') == nullptr) return true;
    // The reference name, the looked-up value and the output.
    static char name[kScratchSize];
    static char value[kScratchSize];
    static char output[kScratchSize];
    int32_t length = 0;
    bool escaped = false;
    for (int32_t i = 0; line[i] != '\0'; ++i) {
        if (length >= kMaxText) break;  // the rest of the line is dropped
        char c = line[i];
        if (c == '\\') {
            output[length++] = c;
            escaped = !escaped;
        } else if (c == '%' && escaped) {
            // The backslash stays in front of it; the splitter makes it one percent sign.
            output[length++] = c;
            escaped = false;
        } else if (c == '%') {
            const char* close = strchr(line + i + 1, '%');
            if (close == nullptr) return false;  // the line stays as it was
            size_t nameLength = size_t(close - (line + i + 1));
            if (nameLength > size_t(kMaxText)) nameLength = size_t(kMaxText);
            memcpy(name, line + i + 1, nameLength);
            name[nameLength] = '\0';
            GetVariable(name, value, kMaxText);
            // Escape what the splitter would otherwise take as syntax, so that
            // the value reaches the command exactly as it was stored.
            for (const char* v = value; *v != '\0' && length < kMaxText; ++v) {
                if (NeedsEscape(*v)) {
                    output[length++] = '\\';
                    if (length >= kMaxText) break;
                }
                output[length++] = *v;
            }
            i = int32_t(close - line);
        } else {
            output[length++] = c;
            escaped = false;
        }
    }
    output[length] = '\0';
    memcpy(line, output, size_t(length) + 1);
    return true;
}

void ErrorLevel(int32_t value) {
    char text[12];
    FormatDecimal(value, text);
    StoreVariable("ERRORLEVEL", text);
}
