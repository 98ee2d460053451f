// Fuzz target: any text run as a script on the simulated desktop, from
// start-up to the end, under a bound of virtual time. Whatever the script
// holds, the interpreter must neither crash nor touch memory it does not own,
// and no line that ran without an error box may have an error of parvelc's
// checker (tests/check_property.h).
#include <stddef.h>
#include <stdint.h>

#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <string>

#include "host/host_window.h"
#include "host/startup.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "package/script_store.h"
#include "platform/sim/sim.h"
#include "tests/check_property.h"

// A script may rightly ask for a billion keystrokes ({a 999999999}); that is
// no fault but would keep one run busy for minutes. Inputs with numbers of
// more than four digits are passed over, so every run ends quickly.
static bool HasLongNumber(const uint8_t* data, size_t size) {
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
        run = (data[i] >= '0' && data[i] <= '9') ? run + 1 : 0;
        if (run > 4) return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (HasLongNumber(data, size)) return 0;
    interpreter.SetInitialValues();
    hostWindow.~HostWindow();
    new (&hostWindow) HostWindow();
    sim::Reset();
    // A second of virtual time (a loop at 32767 lines a tick stays well within
    // the fuzzer's time-out); every box is answered with its first button.
    sim::SetTimeLimit(1000);
    sim::SetProgramPath("Z:\\tmp\\fuzz.exe");
    sim::AddWindow("Notepad", "Untitled - Notepad");
    scriptStore.ClearStore();
    scriptStore.FileLines(reinterpret_cast<const char*>(data), uint32_t(size));
    StartCheckTrace();
    ProgramMainWithLoadedScript("one \"two words\"");
    StopCheckTrace();
    scriptStore.ClearStore();
    for (const std::string& fault :
         FalseErrors(std::string(reinterpret_cast<const char*>(data), size))) {
        fprintf(stderr, "checker: %s\n", fault.c_str());
        abort();
    }
    return 0;
}
