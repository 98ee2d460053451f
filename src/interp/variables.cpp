// Variables. For now the plain environment; the built-in names, the
// clipboard and expansion come with the variables work.
#include "interp/variables.h"

#include "interp/arg_splitter.h"
#include "interp/interpreter.h"
#include "platform/environment.h"

void SetVariable(const char* name, const char* value) { platform::SetEnvVar(name, value); }

void GetVariable(const char* name, char* out, int32_t limit) {
    out[0] = '\0';
    uint32_t length = platform::GetEnvVar(name, out, uint32_t(limit) + 1);
    if (length > uint32_t(limit)) out[0] = '\0';
    out[limit] = '\0';
}

bool ExpandVariables(char*) { return true; }

void ErrorLevel(int32_t value) {
    char text[12];
    FormatDecimal(value, text);
    platform::SetEnvVar("ERRORLEVEL", text);
}

void Interpreter::CmdSetEnv(char* line, char* rest, int32_t& pos) {
    static char name[kScratchSize];
    ArgSplitter(',', line, name, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    SetVariable(name, rest);
}
