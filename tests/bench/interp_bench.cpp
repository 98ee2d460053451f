// Interpreter line throughput on the sim's virtual clock: a loop of Repeat,
// SetEnv, IfEqual, IfNotEqual and EndRepeat, run with SetBatchLines 32767,
// beside the same loop written in Python 3 over os.environ and over a plain
// dict, measured in the same run. Reported as nanoseconds per line.
#include <stdio.h>

#include <chrono>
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
    programRecord.SetInitialValues();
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

// Blocks against the Goto ladder they replace: a loop whose body takes the
// If branch and the Else branch in turns, written once with a block and
// once with labels and jumps. Reported as nanoseconds per pass of the loop
// (one branch and the EndRepeat), so the two forms compare whatever their
// line counts.
std::string BranchScript(bool blocks, int iterations) {
    std::string body = blocks ? "IfEqual, t, 1, {\n"
                                "SetEnv, t, 0\n"
                                "} Else {\n"
                                "SetEnv, t, 1\n"
                                "}\n"
                              : "IfNotEqual, t, 1, Goto, other\n"
                                "SetEnv, t, 0\n"
                                "Goto, done\n"
                                "other:\n"
                                "SetEnv, t, 1\n"
                                "done:\n";
    return "SetBatchLines, 32767\nRepeat, " + std::to_string(iterations) + "\n" + body +
           "EndRepeat\n";
}

void BranchLoop(benchmark::State& state, bool blocks) {
    const int iterations = int(state.range(0));
    std::string text = BranchScript(blocks, iterations);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RunScript(text);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns_per_pass"] = seconds * 1e9 / (iterations * double(state.iterations()));
}

void BM_BranchesWithBlocks(benchmark::State& state) { BranchLoop(state, true); }
BENCHMARK(BM_BranchesWithBlocks)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BranchesWithGotos(benchmark::State& state) { BranchLoop(state, false); }
BENCHMARK(BM_BranchesWithGotos)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same loop in Python 3, as a user might write it instead: over
// os.environ (the process environment, as the script's variables once
// were) and over a plain dict (a table in the program, as they are now).
double PythonSeconds(const std::string& body, int iterations) {
    std::string command =
        "/usr/bin/python3 -c \"import os, time\n"
        "v = " +
        body +
        "\n"
        "t = time.perf_counter()\n"
        "for i in range(" +
        std::to_string(iterations) +
        "):\n"
        "    v['x'] = 'abc'\n"
        "    if v['x'].lower() == 'abc'.lower(): v['y'] = '1'\n"
        "    if v['x'].lower() != 'abc'.lower(): v['y'] = '2'\n"
        "print(time.perf_counter() - t)\"";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return 0;
    double s = 0;
    if (fscanf(p, "%lf", &s) != 1) s = 0;
    pclose(p);
    return s;
}

void PythonLoop(benchmark::State& state, const char* variables) {
    const int iterations = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        double s = PythonSeconds(variables, iterations);
        if (s <= 0) {
            state.SkipWithError("python3 not found");
            return;
        }
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ns_per_line"] =
        seconds * 1e9 / (kLinesPerIteration * iterations * double(state.iterations()));
}

void BM_PythonLoop(benchmark::State& state) { PythonLoop(state, "os.environ"); }
BENCHMARK(BM_PythonLoop)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_PythonDictLoop(benchmark::State& state) { PythonLoop(state, "{}"); }
BENCHMARK(BM_PythonDictLoop)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The sim's loop and Python's plain-dict loop taken in turns, each
// iteration running both, so that a change in the machine's load falls on
// both alike: their ns a line and the ratio of the sums.
void BM_LoopBesidePythonDict(benchmark::State& state) {
    const int iterations = int(state.range(0));
    std::string text = Script(iterations);
    double parvel = 0;
    double python = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RunScript(text);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        parvel += s;
        double p = PythonSeconds("{}", iterations);
        if (p <= 0) {
            state.SkipWithError("python3 not found");
            return;
        }
        python += p;
        state.SetIterationTime(s);
    }
    double lines = kLinesPerIteration * iterations * double(state.iterations());
    state.counters["ns_per_line"] = parvel * 1e9 / lines;
    state.counters["python_dict_ns_per_line"] = python * 1e9 / lines;
    state.counters["python_over_parvel"] = python / parvel;
}
BENCHMARK(BM_LoopBesidePythonDict)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
