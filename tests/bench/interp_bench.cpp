// Interpreter line throughput on the sim's virtual clock: a loop of Repeat,
// SetEnv, IfEqual, IfNotEqual and EndRepeat, run with SetBatchLines 32767,
// beside the same loop written in Python 3 with os.environ, measured in the
// same run. Reported as nanoseconds per line.
#include <stdio.h>

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "host/host_window.h"
#include "host/startup.h"
#include "interp/interpreter.h"
#include "package/script_store.h"
#include "platform/own_windows.h"
#include "platform/sim/sim.h"

namespace {

// Lines run per iteration of the loop body (SetEnv, IfEqual, IfNotEqual, EndRepeat).
constexpr double kLinesPerIteration = 4.0;

std::string Script(int iterations) {
    return "SetBatchLines, 32767\n"
           "Repeat, " +
           std::to_string(iterations) +
           "\n"
           "SetEnv, x, abc\n"
           "IfEqual, x, ABC, SetEnv, y, 1\n"
           "IfNotEqual, x, abc, SetEnv, y, 2\n"
           "EndRepeat\n";
}

void RunScript(const std::string& text) {
    interpreter.SetInitialValues();
    hostWindow = HostWindow();
    sim::Reset();
    sim::SetTimeLimit(UINT64_MAX);
    scriptStore.ClearStore();
    scriptStore.FileLines(text.data(), uint32_t(text.size()));
    hostWindow.CreateWindows();
    platform::RunMessageLoop();
}

void BM_InterpreterLoop(benchmark::State& state) {
    const int iterations = int(state.range(0));
    std::string text = Script(iterations);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RunScript(text);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns_per_line"] =
        seconds * 1e9 / (kLinesPerIteration * iterations * double(state.iterations()));
}
BENCHMARK(BM_InterpreterLoop)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same loop in Python 3, as a user might write it instead.
void BM_PythonLoop(benchmark::State& state) {
    const int iterations = int(state.range(0));
    std::string command =
        "python3 -c \"import os, time\n"
        "t = time.perf_counter()\n"
        "for i in range(" +
        std::to_string(iterations) +
        "):\n"
        "    os.environ['x'] = 'abc'\n"
        "    if os.environ['x'].lower() == 'abc'.lower(): os.environ['y'] = '1'\n"
        "    if os.environ['x'].lower() != 'abc'.lower(): os.environ['y'] = '2'\n"
        "print(time.perf_counter() - t)\"";
    double seconds = 0;
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        if (p == nullptr) {
            state.SkipWithError("python3 not found");
            return;
        }
        double s = 0;
        if (fscanf(p, "%lf", &s) != 1) s = 0;
        pclose(p);
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ns_per_line"] =
        seconds * 1e9 / (kLinesPerIteration * iterations * double(state.iterations()));
}
BENCHMARK(BM_PythonLoop)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
