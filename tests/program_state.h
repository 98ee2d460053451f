// Putting the program back as a new process has it: every object with a
// static instance at its start value and a fresh sim. The unit tests
// (test_support.h) and the sandboxed runs of the fuzz target
// (fuzz/sandboxed_run.h) start from here.
#pragma once

#include "commands/file_walk.h"
#include "format/byte_scrambler.h"
#include "host/host_window.h"
#include "host/startup.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "package/script_store.h"
#include "platform/sim/sim.h"

inline void ResetProgramState() {
    interpreter.SetInitialValues();  // the variables' table included
    ResetFileWalks();                // FileReadLine's place and FileFind's list
    hostWindow.SetInitialValues();
    keySender.Reset();
    programRecord.SetInitialValues();
    scriptStore.ClearStore();
    commandLineWords.Clear();
    osVersionInfo = OsVersionInfo();
    SeedGenerator(1);  // the generator's start value
    sim::Reset();
}
