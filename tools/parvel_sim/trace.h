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

void End(int32_t exitCode, bool timeLimit, uint64_t timeLimitMs, bool errorBox, double seconds);
void Files(const std::vector<sim::FileChange>& changes);
void Note(const std::string& text);  // a line of its own, e.g. where the sandbox stays
void Verdicts(const std::vector<scenario::Verdict>& verdicts);

}  // namespace trace
