// parvel-sim's trace: what the script did, as lines for people or as one
// JSON object per event for tools (docs/parvel-sim.md).
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tools/parvel_sim/scenario.h"

namespace trace {

struct Options {
    bool quiet = false;  // boxes and the end only
    bool keys = false;   // the raw key events too
    bool json = false;
    // The code page the script's text is in ("raw": 1252): the trace
    // shows its text as UTF-8.
    std::string codePage = "1252";
};

// Starts watching the sim. `lines` are the script's lines as written, by
// their line number (the error box's), `editorLines` the editor's line of
// each; `facts` collects what the expectations need (texts in UTF-8).
void Start(const Options& options, const std::map<int32_t, std::string>& lines,
           const std::map<int32_t, int32_t>& editorLines, scenario::RunFacts* facts);
// The script's text (in the code page) as UTF-8.
std::string Shown(const std::string& text);
// Prints what is still gathered (typed keys).
void Flush();

// How a run ended, for the end of the trace.
struct Ending {
    int32_t exitCode = 0;  // the script's own, in full
    int simExitCode = 0;   // what parvel-sim exits with, when it differs (docs/exit-codes.md)
    bool errorBox = false;
    double seconds = 0;  // real time
    // The bound that stopped or constrained the run ("" none; "time",
    // "real_time", "events", "trace", "writes", "memory", "signal") and
    // the message that says so.
    std::string bound;
    std::string boundMessage;
};
void End(const Ending& ending);
// Bounds the bytes of events printed (0: none); past it nothing more is
// printed but the end, and the run is asked to stop.
void SetOutputLimit(uint64_t bytes);
bool OutputLimitReached();
void Files(const std::vector<sim::FileChange>& changes);
void Note(const std::string& text);  // a line of its own, e.g. where the sandbox stays
void Verdicts(const std::vector<scenario::Verdict>& verdicts);

}  // namespace trace
