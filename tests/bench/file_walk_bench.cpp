// FileReadLine over every line of a file, the way a script walks one: a
// Repeat loop with a counter, on the sim with SetBatchLines 32767. Each
// line is read on from the place the line before it ended; with the
// file's stamp made unknown (a fault of the sim) every line is read from
// the top of the file instead, as before the place was kept. Reported as
// microseconds per line walked.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "commands/file_walk.h"
#include "host/host_window.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "package/script_store.h"
#include "platform/own_windows.h"
#include "platform/sim/faults.h"
#include "platform/sim/sim.h"

namespace {

// A file of `lines` lines of 22 characters and CR LF, in a fresh directory
// that stands for drive W:.
std::string MakeFile(int lines) {
    char dir[] = "/tmp/parvel-walk-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return std::string();
    std::string path = std::string(dir) + "/lines.txt";
    FILE* file = fopen(path.c_str(), "wb");
    for (int i = 1; i <= lines; ++i)
        fprintf(file, "line %06d of the file\r\n", i);
    fclose(file);
    return dir;
}

double WalkSeconds(const std::string& dir, int lines, bool fromTop) {
    std::string text = "SetBatchLines, 32767\nSetEnv, n, 1\nRepeat, " + std::to_string(lines) +
                       "\nFileReadLine, line, W:\\\\lines.txt, %n%\nEnvAdd, n, 1\nEndRepeat\n";
    interpreter.SetInitialValues();
    ResetFileWalks();
    hostWindow = HostWindow();
    programRecord.SetInitialValues();
    sim::Reset();
    sim::SetTimeLimit(UINT64_MAX);
    sim::SetDriveRoot('w', dir.c_str());
    if (fromTop) sim::FailCall(sim::Service::FileStamp, 1, true);
    scriptStore.ClearStore();
    scriptStore.FileLines(text.data(), uint32_t(text.size()));
    auto start = std::chrono::steady_clock::now();
    hostWindow.CreateWindows();
    platform::RunMessageLoop();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Walk(benchmark::State& state, bool fromTop) {
    const int lines = int(state.range(0));
    std::string dir = MakeFile(lines);
    double seconds = 0;
    for (auto _ : state)
        seconds += WalkSeconds(dir, lines, fromTop);
    state.counters["us_per_line"] = seconds * 1e6 / (double(lines) * double(state.iterations()));
    std::string remove = "rm -rf '" + dir + "'";
    if (system(remove.c_str()) != 0) state.SkipWithError("cannot remove the file");
}

void BM_WalkReadingOn(benchmark::State& state) { Walk(state, false); }
BENCHMARK(BM_WalkReadingOn)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkFromTheTop(benchmark::State& state) { Walk(state, true); }
BENCHMARK(BM_WalkFromTheTop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
