// Loops on the sim whose work once grew with every item made before: a
// new directory each turn (FileCreateDir, then FileRemoveDir), a new
// registry key each turn (RegWrite) and a program started each turn (Run).
// Each runs at two sizes; real time per turn that stays the same from the
// smaller to the larger one shows the loop is linear. Reported as
// microseconds per turn (docs/performance.md).
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "host/host_window.h"
#include "host/startup.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "package/script_store.h"
#include "platform/own_windows.h"
#include "platform/sim/sim.h"

namespace {

// The script: `turns` turns of `body` (lines ended by "\n", backslashes
// doubled as a script writes them), with the counter n going 1, 2, ...
std::string Script(int turns, const std::string& body) {
    return "SetBatchLines, 32767\nRepeat, " + std::to_string(turns) + "\nEnvAdd, n, 1\n" + body +
           "EndRepeat\n";
}

// Runs `text` on a fresh sim with drive C in `dir` and the program tool.exe
// known (it runs on for an hour); the real seconds it took.
double RunScript(const std::string& text, const std::string& dir) {
    interpreter.SetInitialValues();
    hostWindow = HostWindow();
    programRecord.SetInitialValues();
    sim::Reset();
    sim::SetTimeLimit(UINT64_MAX);
    sim::SetDriveRoot('c', dir.c_str());
    sim::AddProgram("tool", 0, 3600000);
    scriptStore.ClearStore();
    scriptStore.FileLines(text.data(), uint32_t(text.size()));
    auto start = std::chrono::steady_clock::now();
    hostWindow.CreateWindows();
    platform::RunMessageLoop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Loop(benchmark::State& state, const std::string& body) {
    const int turns = int(state.range(0));
    std::string text = Script(turns, body);
    double seconds = 0;
    for (auto _ : state) {
        std::string dir =
            (std::filesystem::temp_directory_path() / "parvel-sim-loops-XXXXXX").string();
        if (mkdtemp(&dir[0]) == nullptr) {
            state.SkipWithError("no temporary directory");
            return;
        }
        seconds += RunScript(text, dir);
        std::filesystem::remove_all(dir);
    }
    state.counters["us_per_turn"] = seconds * 1e6 / (double(turns) * double(state.iterations()));
}

void BM_NewDirectories(benchmark::State& state) { Loop(state, "FileCreateDir, C:\\\\d%n%\n"); }
BENCHMARK(BM_NewDirectories)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NewDirectoriesRemoved(benchmark::State& state) {
    Loop(state, "FileCreateDir, C:\\\\d%n%\nFileRemoveDir, C:\\\\d%n%\n");
}
BENCHMARK(BM_NewDirectoriesRemoved)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_NewRegistryKeys(benchmark::State& state) {
    Loop(state, "RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\\\k%n%, v, x\n");
}
BENCHMARK(BM_NewRegistryKeys)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgramsStarted(benchmark::State& state) { Loop(state, "Run, tool.exe\n"); }
BENCHMARK(BM_ProgramsStarted)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
