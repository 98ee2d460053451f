// Running any text as a script the way the fuzz target runs it: on a
// reset desktop, inside a fresh sandbox directory of the sim (removed
// afterwards), under bounds of virtual time, of key and mouse events, of
// lines run and of bytes written.
// Whatever the text asks, it reads and writes nothing but the sandbox, and
// it sees nothing that an earlier run left.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "commands/file_walk.h"
#include "host/host_window.h"
#include "host/startup.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "package/script_store.h"
#include "platform/sim/sim.h"

namespace fuzz_run {

// A second of virtual time, 10,000 key and mouse events (a Send without
// pauses, {a 999999999} with SetKeyDelay -1, makes them in a few
// milliseconds) and 20,000 lines (a loop of 32767 file searches a tick
// costs no virtual time, and a hundred such ticks would outlast the
// fuzzer's time-out); past any of them, the run ends as at its time limit.
constexpr uint64_t kTimeLimitMs = 1000;
constexpr uint64_t kEventLimit = 10000;
constexpr uint64_t kLineLimit = 20000;
// And 4 MiB written: past it the disk is full (20,000 lines appending
// 16,383 characters each would write 320 MB).
constexpr uint64_t kWriteLimit = 4 << 20;

// Where the script lives in the sandbox; its directory is the working one.
constexpr char kScriptDir[] = "C:\\script";
constexpr char kScriptPath[] = "C:\\script\\fuzz.aut";
constexpr char kProgramPath[] = "C:\\script\\fuzz.exe";

struct Outcome {
    bool ran = false;  // false when no sandbox could be made
    int exitCode = 0;
    bool limitReached = false;             // the time or event bound ended the run
    std::vector<sim::FileChange> changes;  // when asked for: the files it touched
    std::string sandboxDir;                // the run's directory, gone by now
};

// Runs `size` bytes at `text` as a script. Every box gets its first button;
// the desktop holds one Notepad window. With `listChanges` the outcome
// lists the files the run created, changed and deleted in the sandbox.
inline Outcome RunInSandbox(const char* text, size_t size, bool listChanges = false) {
    Outcome outcome;
    interpreter.SetInitialValues();
    ResetFileWalks();
    hostWindow.SetInitialValues();
    programRecord.SetInitialValues();
    sim::Reset();
    std::string error;
    if (!sim::OpenSandbox(&error)) return outcome;
    outcome.sandboxDir = sim::SandboxDir();
    std::string script(text, size);
    sim::PutSandboxFile(kScriptPath, script);
    sim::SetCurrentDir(kScriptDir);
    sim::SetProgramPath(kProgramPath);
    sim::SetTimeLimit(kTimeLimitMs);
    sim::SetEventLimit(kEventLimit);
    sim::SetLineLimit(kLineLimit);
    sim::SetWriteLimit(kWriteLimit);
    sim::AddWindow("Notepad", "Untitled - Notepad");
    if (listChanges) sim::MarkSandboxStart();
    scriptStore.ClearStore();
    scriptStore.FileLines(script.data(), uint32_t(script.size()));
    outcome.exitCode = ProgramMainWithLoadedScript("one \"two words\"");
    outcome.limitReached = sim::TimeLimitReached();
    if (listChanges) outcome.changes = sim::SandboxChanges();
    scriptStore.ClearStore();
    sim::CloseSandbox(false);
    outcome.ran = true;
    return outcome;
}

}  // namespace fuzz_run
