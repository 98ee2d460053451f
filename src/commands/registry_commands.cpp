// Registry and INI file commands: RegRead, RegWrite, RegDelete, IniRead,
// IniWrite and IniDelete (docs/registry-ini.md). The registry commands set
// ERRORLEVEL to 0 or 1; the INI commands report nothing.
#include "commands/registry_commands.h"

#include "commands/file_walk.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/text.h"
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

// The platform's root key for a root key name: the language names the
// registry's own numbers.
uint32_t SystemRootKey(const char* name) { return uint32_t(RootKeyFromName(name)); }
static_assert(uint32_t(RegistryRoot::ClassesRoot) == platform::kRootClassesRoot, "same numbers");
static_assert(uint32_t(RegistryRoot::CurrentUser) == platform::kRootCurrentUser, "same numbers");
static_assert(uint32_t(RegistryRoot::LocalMachine) == platform::kRootLocalMachine, "same numbers");
static_assert(uint32_t(RegistryRoot::Users) == platform::kRootUsers, "same numbers");
static_assert(uint32_t(RegistryRoot::CurrentConfig) == platform::kRootCurrentConfig,
              "same numbers");

}  // namespace

void CmdRegRead(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    char* params[] = {Param1, Param2, Param3, Param4};
    TakeParams(line, pos, params, 4, rest);
    const char* output = Param1;
    platform::RegistryKey key = nullptr;
    if (!platform::OpenRegistryKey(SystemRootKey(Param3), Param4, platform::kKeyRead, &key)) {
        ErrorLevel(1);
        return;
    }
    bool read = ReadValueText(key, Param2, rest);
    platform::CloseRegistryKey(key);
    if (!read) {
        ErrorLevel(1);
        return;
    }
    // An empty output name stores nothing: the read only tells whether the
    // value exists.
    SetVariable(output, RegistryData);
    ErrorLevel(0);
}

void CmdRegWrite(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    char* params[] = {Param1, Param2, Param3, Param4};
    TakeParams(line, pos, params, 4, rest);
    platform::RegistryKey key = nullptr;
    if (!platform::CreateRegistryKey(SystemRootKey(Param2), Param3, &key)) {
        ErrorLevel(1);
        return;
    }
    bool stored;
    if (IsDwordType(Param1)) {
        // The usual decimal rule: beyond 32 bits the number wraps.
        uint32_t number = uint32_t(DecimalValue(rest));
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

void CmdRegDelete(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    char* params[] = {Param1, Param2};
    TakeParams(line, pos, params, 2, rest);
    platform::RegistryKey key = nullptr;
    if (!platform::OpenRegistryKey(SystemRootKey(Param1), Param2, platform::kKeyWrite, &key)) {
        ErrorLevel(1);
        return;
    }
    bool deleted = platform::DeleteRegistryValue(key, rest);
    platform::CloseRegistryKey(key);
    ErrorLevel(deleted ? 0 : 1);
}

// The INI commands hand the file, section and key names to the platform as
// they are, empty ones included; what the platform makes of an empty name
// is its own rule (docs/registry-ini.md).
void CmdIniRead(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    char* params[] = {Param1, Param2, Param3};
    TakeParams(line, pos, params, 3, rest);
    static char value[kIniCapacity];
    platform::ReadIniValue(Param2, Param3, rest, "ERROR", value, kIniCapacity);
    SetVariable(Param1, value);
}

void CmdIniWrite(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    char* params[] = {Param1, Param2, Param3};
    TakeParams(line, pos, params, 3, rest);
    NoteFileWritten(Param2);  // a line walk of the INI file starts again
    platform::WriteIniValue(Param2, Param3, rest, Param1);
}

void CmdIniDelete(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    char* params[] = {Param1, Param2};
    TakeParams(line, pos, params, 2, rest);
    NoteFileWritten(Param1);
    platform::DeleteIniKey(Param1, Param2, rest);
}
