// Registry and INI file commands: RegRead, RegWrite, RegDelete, IniRead,
// IniWrite and IniDelete (docs/registry-ini.md). The registry commands set
// ERRORLEVEL to 0 or 1; the INI commands report nothing.
#include "commands/registry_commands.h"

#include "interp/arg_splitter.h"
#include "interp/interpreter.h"
#include "interp/text.h"
#include "interp/variables.h"
#include "platform/ini.h"
#include "platform/registry.h"

namespace {

// What a registry value is read into: 16,384 bytes offered, and room
// behind them for the terminator of data that brings none.
constexpr uint32_t kRegistryCapacity = 16384;
static_assert(kRegistryCapacity < kScratchSize, "room for a terminator");
// INI values: 16,383 characters and a terminator.
constexpr uint32_t kIniCapacity = 16384;

char Param1[kTextSize];
char Param2[kTextSize];
char Param3[kTextSize];
char Param4[kTextSize];
char RegistryData[kScratchSize];

// Takes `count` comma-ended parameters into `params` and the rest of the
// line into `rest`; parameters the line does not reach are left empty.
void TakeParams(const char* line, int32_t& pos, char** params, int count, char* rest) {
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        params[i][0] = '\0';
        if (!ended) ended = ArgSplitter(',', line, params[i], kTextSize, pos);
    }
    rest[0] = '\0';
    if (!ended) ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
}

bool IsDwordType(const char* type) { return EqualsNoCase(type, "REG_DWORD"); }

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The 32-bit pattern of a number text: leading white space, an optional
// sign, digits up to the first other character (none: 0). Negative numbers
// give their two's complement; magnitudes beyond 32 bits are held at
// 4294967295, or at -2147483648 when negative.
uint32_t DwordValue(const char* text) {
    while (IsWhiteSpace(*text))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + uint64_t(*text - '0');
        if (magnitude > 0xFFFFFFFFull) magnitude = 0x100000000ull;  // stays beyond range
    }
    if (!negative) return magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(magnitude);
    if (magnitude > 0x80000000ull) return 0x80000000u;
    return uint32_t(0u - uint32_t(magnitude));
}

// Writes `value` in unsigned decimal; `out` holds at least 11 bytes.
void FormatUnsigned(uint32_t value, char* out) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    out[n] = '\0';
}

// Reads the value into RegistryData as text; false when it cannot be read.
bool ReadValueText(platform::RegistryKey key, const char* type, const char* name) {
    if (IsDwordType(type)) {
        // Data shorter than four bytes leaves the missing high bytes zero.
        uint8_t bytes[4] = {0, 0, 0, 0};
        uint32_t size = sizeof bytes;
        if (!platform::QueryRegistryValue(key, name, bytes, &size)) return false;
        uint32_t number = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24;
        FormatUnsigned(number, RegistryData);
        return true;
    }
    uint32_t size = kRegistryCapacity;
    if (!platform::QueryRegistryValue(key, name, RegistryData, &size)) return false;
    // The text ends at its first NUL, or after the bytes delivered when the
    // data holds none.
    RegistryData[size < kRegistryCapacity ? size : kRegistryCapacity] = '\0';
    return true;
}

}  // namespace

// The predefined root key a name stands for, without regard to case; 0 for
// any other name, so that a misspelt root touches nothing.
uint32_t RootKeyFromName(const char* name) {
    if (EqualsNoCase(name, "HKEY_LOCAL_MACHINE")) return platform::kRootLocalMachine;
    if (EqualsNoCase(name, "HKEY_CLASSES_ROOT")) return platform::kRootClassesRoot;
    if (EqualsNoCase(name, "HKEY_CURRENT_CONFIG")) return platform::kRootCurrentConfig;
    if (EqualsNoCase(name, "HKEY_CURRENT_USER")) return platform::kRootCurrentUser;
    if (EqualsNoCase(name, "HKEY_USERS")) return platform::kRootUsers;
    return 0;
}

void Interpreter::CmdRegRead(char* line, char* rest, int32_t& pos) {
    char* params[] = {Param1, Param2, Param3, Param4};
    TakeParams(line, pos, params, 4, rest);
    const char* output = Param1;
    uint32_t root = RootKeyFromName(Param3);
    platform::RegistryKey key = nullptr;
    if (output[0] == '\0' || root == 0 ||
        !platform::OpenRegistryKey(root, Param4, platform::kKeyRead, &key)) {
        ErrorLevel(1);
        return;
    }
    bool read = ReadValueText(key, Param2, rest);
    platform::CloseRegistryKey(key);
    if (!read) {
        ErrorLevel(1);
        return;
    }
    SetVariable(output, RegistryData);
    ErrorLevel(0);
}

void Interpreter::CmdRegWrite(char* line, char* rest, int32_t& pos) {
    char* params[] = {Param1, Param2, Param3, Param4};
    TakeParams(line, pos, params, 4, rest);
    uint32_t root = RootKeyFromName(Param2);
    platform::RegistryKey key = nullptr;
    if (root == 0 || !platform::CreateRegistryKey(root, Param3, &key)) {
        ErrorLevel(1);
        return;
    }
    bool stored;
    if (IsDwordType(Param1)) {
        uint32_t number = DwordValue(rest);
        uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                            uint8_t(number >> 24)};
        stored = platform::SetRegistryValue(key, Param4, platform::kRegDword, bytes, 4);
    } else {
        uint32_t size = 0;
        while (rest[size] != '\0')
            ++size;
        stored = platform::SetRegistryValue(key, Param4, platform::kRegString, rest, size + 1);
    }
    platform::CloseRegistryKey(key);
    ErrorLevel(stored ? 0 : 1);
}

void Interpreter::CmdRegDelete(char* line, char* rest, int32_t& pos) {
    char* params[] = {Param1, Param2};
    TakeParams(line, pos, params, 2, rest);
    uint32_t root = RootKeyFromName(Param1);
    platform::RegistryKey key = nullptr;
    if (root == 0 || !platform::OpenRegistryKey(root, Param2, platform::kKeyWrite, &key)) {
        ErrorLevel(1);
        return;
    }
    bool deleted = platform::DeleteRegistryValue(key, rest);
    platform::CloseRegistryKey(key);
    ErrorLevel(deleted ? 0 : 1);
}

// The INI commands need a file, a section and a key: with any of them
// empty the system would address another file or a whole section, so
// nothing is touched and a read gives "ERROR".
void Interpreter::CmdIniRead(char* line, char* rest, int32_t& pos) {
    char* params[] = {Param1, Param2, Param3};
    TakeParams(line, pos, params, 3, rest);
    if (Param1[0] == '\0') return;
    static char value[kIniCapacity];
    CopyText(value, "ERROR");
    if (Param2[0] != '\0' && Param3[0] != '\0' && rest[0] != '\0') {
        platform::ReadIniValue(Param2, Param3, rest, "ERROR", value, kIniCapacity);
    }
    SetVariable(Param1, value);
}

void Interpreter::CmdIniWrite(char* line, char* rest, int32_t& pos) {
    char* params[] = {Param1, Param2, Param3};
    TakeParams(line, pos, params, 3, rest);
    if (Param2[0] == '\0' || Param3[0] == '\0' || rest[0] == '\0') return;
    platform::WriteIniValue(Param2, Param3, rest, Param1);
}

void Interpreter::CmdIniDelete(char* line, char* rest, int32_t& pos) {
    char* params[] = {Param1, Param2};
    TakeParams(line, pos, params, 2, rest);
    if (Param1[0] == '\0' || Param2[0] == '\0' || rest[0] == '\0') return;
    platform::DeleteIniKey(Param1, Param2, rest);
}
