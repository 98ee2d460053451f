// The checker's promise: a line that ran without an error box never has an
// error of the checker. One deliberate exception: a Goto or Gosub inside an
// If-command to a literal label that no line defines is an error (it can
// only fail, whenever its condition holds), though a run in which the
// condition did not hold passes the line without a box; such errors say
// "when the condition holds" and are not counted here. Held by every script the unit tests run on
// the sim (script_runner.h) and by the fuzz target that runs any text as a script.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tools/parvelc/script_check.h"

struct TraceEvent {
    std::string kind;
    std::string text;
};

inline std::vector<TraceEvent>& CheckTrace() {
    static std::vector<TraceEvent> events;
    return events;
}

// The watcher a test had set before the recording began; it still sees
// every event.
inline sim::TraceSink& WatcherBeforeCheckTrace() {
    static sim::TraceSink sink = nullptr;
    return sink;
}

// Starts recording the lines run and the boxes shown.
inline void StartCheckTrace() {
    CheckTrace().clear();
    WatcherBeforeCheckTrace() = sim::CurrentTraceSink();
    sim::SetTraceSink([](const char* kind, const std::string& text) {
        if (std::string(kind) == "line" || std::string(kind) == "box")
            CheckTrace().push_back({kind, text});
        if (WatcherBeforeCheckTrace() != nullptr) WatcherBeforeCheckTrace()(kind, text);
    });
}

// Stops recording and gives the test's own watcher back.
inline void StopCheckTrace() { sim::SetTraceSink(WatcherBeforeCheckTrace()); }

// The numbers (as the program counts them) of the lines that ran with no
// error box before the next line.
inline std::set<int> LinesRunWithoutError() {
    std::set<int> clean;
    const std::vector<TraceEvent>& events = CheckTrace();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != "line") continue;
        bool failed = false;
        for (size_t j = i + 1; j < events.size() && events[j].kind != "line"; ++j)
            failed = failed || events[j].text.rfind("\"Parvel Error\"", 0) == 0;
        if (!failed) clean.insert(std::stoi(events[i].text));
    }
    return clean;
}

// The checker's errors on lines of `script` that the trace shows ran
// without an error box; each should never be.
inline std::vector<std::string> FalseErrors(const std::string& script) {
    parvelc::CheckOptions options;
    options.encoding = "raw";  // the text exactly as the program got it
    parvelc::CheckResult result = parvelc::CheckScript(script, options);
    const std::set<int> clean = LinesRunWithoutError();
    std::vector<std::string> faults;
    for (const parvelc::Diagnostic& d : result.diagnostics) {
        if (d.severity != parvelc::Severity::Error) continue;
        if (d.message.find("when the condition holds") != std::string::npos) continue;
        for (const parvelc::StoredLine& line : result.lines) {
            if (line.editorLine == d.line && clean.count(line.number)) {
                faults.push_back("line " + std::to_string(d.line) + " (" +
                                 std::string(result.TextOf(line)) +
                                 ") ran without an error box, yet the checker says: " + d.message);
            }
        }
    }
    return faults;
}

// The words of the checker's warnings about mistakes that run silently
// wrong (docs/checker-rules.md). None may stand on a script that runs as
// meant: every test's script, every example of docs/reference.md and of
// examples/ is held to it.
inline const std::vector<std::string>& SilentMistakeRules() {
    static const std::vector<std::string> rules = {
        "not a backslash", "is a modifier key", "starts no comment", "is the environment variable",
        "knows here",      "IfMsgBox",          "in digits",         "lets it go",
        "missing comma?",  "a command word",
    };
    return rules;
}

inline std::vector<std::string> SilentMistakeWarnings(const std::string& script) {
    parvelc::CheckOptions options;
    options.encoding = "raw";
    std::vector<std::string> found;
    for (const parvelc::Diagnostic& d : parvelc::CheckScript(script, options).diagnostics) {
        for (const std::string& rule : SilentMistakeRules()) {
            if (d.message.find(rule) != std::string::npos)
                found.push_back("line " + std::to_string(d.line) + ": " + d.message);
        }
    }
    return found;
}
