// Fuzz target: any text run as a script on the simulated desktop, from
// start-up to the end, under a bound of virtual time. Whatever the script
// holds, the interpreter must neither crash nor touch memory it does not own.
#include <stddef.h>
#include <stdint.h>

#include <new>

#include "host/host_window.h"
#include "host/startup.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "package/script_store.h"
#include "platform/sim/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
    ProgramMainWithLoadedScript("one \"two words\"");
    scriptStore.ClearStore();
    return 0;
}
