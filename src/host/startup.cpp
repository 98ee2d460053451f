// Program entry and exit.
#include "host/startup.h"

#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "resources/resource_ids.h"

int32_t ExitCode = 0;

int ProgramMain(const char*) {
    ExitCode = 0;
    keySender.Reset();
    // The script archive reader is not built yet, so no script can be loaded.
    ShowLoadError(IDS_ERROR_CAPTION, IDS_CANNOT_OPEN_SCRIPT, nullptr);
    return ExitCode;
}
