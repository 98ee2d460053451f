// Test program: runs the line given on its command line as line 1 of a
// script (variables expanded first, as the step engine does), then exits
// with the code the program would give. Shows what the interpreter does with one
// line on the real desktop.
//
// When the environment variable PARVEL_DUMP names a script variable, its
// value after the line is written to the file named by PARVEL_DUMP_FILE,
// so that a test can see what a line left behind.
#include <string.h>
#include <windows.h>

#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "resources/resource_ids.h"

namespace {

// Reads an environment variable of this process; false when it is not set
// or does not fit.
bool ReadEnv(const char* name, char* out, DWORD size) {
    DWORD length = GetEnvironmentVariableA(name, out, size);
    return length > 0 && length < size;
}

void DumpVariable() {
    char name[256], path[MAX_PATH];
    if (!ReadEnv("PARVEL_DUMP", name, sizeof name)) return;
    if (!ReadEnv("PARVEL_DUMP_FILE", path, sizeof path)) return;
    static char value[kTextSize];
    GetVariable(name, value, kMaxText);
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, value, DWORD(strlen(value)), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // A line with blanks arrives quoted, as one word.
    size_t length = strlen(commandLine);
    if (length >= 2 && commandLine[0] == '"' && commandLine[length - 1] == '"') {
        commandLine[length - 1] = '\0';
        ++commandLine;
    }
    interpreter.LineNumber = 1;
    CopyText(interpreter.LineText, commandLine);
    if (ExpandVariables(interpreter.LineText)) {
        int32_t pos = 0;
        interpreter.Dispatch(interpreter.LineText, pos);
    } else {
        interpreter.ReportError(IDS_BAD_VARIABLES);
    }
    DumpVariable();
    return interpreter.StoppedByError ? kExitFailure : programRecord.ExitCode;
}
