// The Windows entry point of a GUI program: hands the command line (without
// the program's own name) to the core.
#include <windows.h>

#include "host/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return ProgramMain(commandLine);
}
