// The file commands that walk, move and describe files: FileFind, FileMove,
// FileGetSize, FileGetTime, FileSetTime and FileGetAttrib. As the other
// file commands, each reports only through ERRORLEVEL (0 success, 1
// failure) and never stops the script; an output variable keeps its value
// on failure.
#include <string.h>

#include "commands/file_commands.h"
#include "commands/file_paths.h"
#include "commands/file_walk.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/text.h"
#include "platform/file_ops.h"
#include "platform/timing.h"

namespace {

char outputName[kScratchSize];
char path[kScratchSize];

// The time stamp a parameter names: M (or empty) modified, C created, A
// accessed, by its first letter, without regard to case.
platform::FileTimeKind TimeKindOf(const char* text) {
    switch (FoldCase(text[0])) {
        case 'c': return platform::FileTimeKind::Created;
        case 'a': return platform::FileTimeKind::Accessed;
        default: return platform::FileTimeKind::Modified;
    }
}

// Reads YYYYMMDDHHMMSS, of which the year is needed and every later part
// may be left out (month and day then 1, the time 0). False for any other
// text: a character that is no digit, an odd count of digits after the
// year, more than 14, or digits that name no date a file can have (the
// checker reads them the same way).
bool ParseTimeStamp(const char* text, platform::FileDateTime* t) {
    size_t length = strlen(text);
    if (length < 4 || length > 14 || length % 2 != 0) return false;
    int parts[6] = {0, 1, 1, 0, 0, 0};
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    parts[0] =
        (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    for (size_t at = 4, part = 1; at < length; at += 2, ++part)
        parts[part] = (text[at] - '0') * 10 + (text[at + 1] - '0');
    *t = {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
    return IsFileStampDate(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

// The attribute letters in a fixed order: Read-only, Archive, System,
// Hidden, Normal, Directory, Offline, Compressed, Temporary.
void AttributeLetters(uint32_t attributes, char* out) {
    static const struct {
        uint32_t bit;
        char letter;
    } kLetters[] = {
        {platform::kAttribReadOnly, 'R'},  {platform::kAttribArchive, 'A'},
        {platform::kAttribSystem, 'S'},    {platform::kAttribHidden, 'H'},
        {platform::kAttribNormal, 'N'},    {platform::kAttribDirectory, 'D'},
        {platform::kAttribOffline, 'O'},   {platform::kAttribCompressed, 'C'},
        {platform::kAttribTemporary, 'T'},
    };
    for (const auto& entry : kLetters) {
        if ((attributes & entry.bit) != 0) *out++ = entry.letter;
    }
    *out = '\0';
}

}  // namespace

// FileFind, var, pattern, N [, kinds]
void CmdFileFind(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char pattern[kScratchSize];
    static char number[kScratchSize];
    outputName[0] = pattern[0] = number[0] = rest[0] = '\0';
    if (!ArgSplitter(',', line, outputName, pos) && !ArgSplitter(',', line, pattern, pos) &&
        !ArgSplitter(',', line, number, pos)) {
        ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    }
    FindKinds kinds;
    ParseFindKinds(rest, &kinds);
    char name[platform::kMaxPathSize];
    if (FindNthName(pattern, kinds, DecimalValue(number), name, sizeof name) != FindResult::Found) {
        ErrorLevel(1);
        return;
    }
    SetVariable(outputName, name);
    ErrorLevel(0);
}

// FileMove, source, destination [, overwrite]
void CmdFileMove(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char destination[kScratchSize];
    TakeTwoAndRest(line, pos, path, destination, rest);
    ErrorLevel(MoveMatchingFiles(path, destination, rest[0] == '1') == 0 ? 0 : 1);
}

// FileGetSize, var, file
void CmdFileGetSize(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(',', line, outputName, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int64_t size = platform::FileSizeAt(rest);
    if (size < 0) {
        ErrorLevel(1);
        return;
    }
    char digits[21];
    FormatUnsigned64(uint64_t(size), digits);
    SetVariable(outputName, digits);
    ErrorLevel(0);
}

// FileGetTime, var, file [, M|C|A]
void CmdFileGetTime(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    TakeTwoAndRest(line, pos, outputName, path, rest);
    platform::FileDateTime time;
    if (!platform::GetFileTimeAt(path, TimeKindOf(rest), &time)) {
        ErrorLevel(1);
        return;
    }
    char stamp[15];
    FormatTimeStamp(time.year, time.month, time.day, time.hour, time.minute, time.second, stamp);
    SetVariable(outputName, stamp);
    ErrorLevel(0);
}

// FileSetTime, YYYYMMDDHHMMSS (empty: now), file [, M|C|A]
void CmdFileSetTime(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char stamp[kScratchSize];
    TakeTwoAndRest(line, pos, stamp, path, rest);
    platform::FileDateTime time;
    if (stamp[0] == '\0') {
        platform::LocalTime now = platform::ReadLocalTime();
        time = {now.year, now.month, now.monthDay, now.hour, now.minute, now.second};
    } else if (!ParseTimeStamp(stamp, &time)) {
        ErrorLevel(1);
        return;
    }
    ErrorLevel(platform::SetFileTimeAt(path, TimeKindOf(rest), time) ? 0 : 1);
}

// FileGetAttrib, var, file
void CmdFileGetAttrib(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(',', line, outputName, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    uint32_t attributes = 0;
    if (!platform::GetFileAttributesAt(rest, &attributes)) {
        ErrorLevel(1);
        return;
    }
    char letters[16];
    AttributeLetters(attributes, letters);
    SetVariable(outputName, letters);
    ErrorLevel(0);
}
