// Test program: dispatches the line given on its command line as line 1 of
// a script, then exits with the script's exit code. Shows what the
// interpreter does with one line on the real desktop.
#include <windows.h>
#include <string.h>

#include "host/startup.h"
#include "interp/interpreter.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // A line with blanks arrives quoted, as one word.
    size_t length = strlen(commandLine);
    if (length >= 2 && commandLine[0] == '"' && commandLine[length - 1] == '"') {
        commandLine[length - 1] = '\0';
        ++commandLine;
    }
    interpreter.LineNumber = 1;
    CopyText(interpreter.LineText, commandLine);
    int32_t pos = 0;
    interpreter.Dispatch(interpreter.LineText, pos);
    return ExitCode;
}
