// The trace printer: the sim's events, gathered where a run of them makes
// one thing (the keys of one Send), laid out for reading or as JSON.
#include "tools/parvel_sim/trace.h"

#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>

namespace trace {
namespace {

Options options;
const std::map<int32_t, std::string>* scriptLines = nullptr;
scenario::RunFacts* runFacts = nullptr;

struct Pending {
    std::string text;
    uint64_t time = 0;
};
Pending typed, keys;

// The column where the text of an event starts, for lines that go on below.
const char kIndent[] = "                      ";

void Emit(const nlohmann::ordered_json& event) {
    puts(event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
}

void Print(uint64_t time, const char* kind, const std::string& text) {
    printf("%8llu ms  %-6s %s\n", static_cast<unsigned long long>(time), kind, text.c_str());
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void FlushPending(Pending& pending, const char* kind) {
    if (pending.text.empty()) return;
    if (options.quiet) {
        // Quiet: boxes and the end only, for people and tools alike.
    } else if (options.json) {
        Emit({{"time", pending.time}, {"event", kind}, {"text", pending.text}});
    } else {
        Print(pending.time, kind, strcmp(kind, "typed") == 0 ? Quoted(pending.text) : pending.text);
    }
    pending.text.clear();
}

void Add(Pending& pending, const std::string& text, const char* separator) {
    if (pending.text.empty()) {
        pending.time = sim::Now();
    } else {
        pending.text += separator;
    }
    pending.text += text;
}

std::string ForegroundTitle() {
    sim::Window w = platform::GetForegroundWin();
    return w != nullptr ? sim::Info(w).title : std::string();
}

void OnLine(const std::string& text) {
    // The sim's form: "NUMBER: expanded text".
    int32_t number = int32_t(strtol(text.c_str(), nullptr, 10));
    size_t colon = text.find(": ");
    std::string expanded = colon == std::string::npos ? text : text.substr(colon + 2);
    if (options.quiet) return;
    auto raw = scriptLines->find(number);
    std::string written = raw != scriptLines->end() ? raw->second : expanded;
    if (options.json) {
        nlohmann::ordered_json event = {
            {"time", sim::Now()}, {"event", "line"}, {"line", number}, {"text", written}};
        if (written != expanded) event["expanded"] = expanded;
        Emit(event);
        return;
    }
    Print(sim::Now(), "line", std::to_string(number) + ": " + written);
    if (written != expanded) printf("%s= %s\n", kIndent, expanded.c_str());
}

// The sim's form: "NUMBER: its block runs" or "NUMBER: its block is skipped".
void OnBranch(const std::string& text) {
    if (options.quiet) return;
    if (!options.json) {
        Print(sim::Now(), "branch", text);
        return;
    }
    bool runs = text.find("runs") != std::string::npos;
    Emit({{"time", sim::Now()},
          {"event", "branch"},
          {"line", int32_t(strtol(text.c_str(), nullptr, 10))},
          {"block", runs ? "runs" : "skipped"}});
}

void OnBox() {
    const sim::BoxRecord& box = sim::Boxes().back();
    static const char* const kReplies[] = {"none",  "OK",     "Cancel", "Abort",
                                           "Retry", "Ignore", "Yes",    "No"};
    std::string reply = box.reply >= 0 && box.reply <= 7 ? kReplies[box.reply] : "?";
    std::string buttons = scenario::ButtonsOf(box.flags);
    if (options.json) {
        Emit({{"time", box.time},
              {"event", "box"},
              {"title", box.caption},
              {"text", box.text},
              {"buttons", buttons},
              {"reply", reply}});
        return;
    }
    std::string head = Quoted(box.caption) + " [" + buttons + "] -> " + reply;
    if (box.text.find('\n') == std::string::npos) {
        Print(box.time, "box", head + ": " + Quoted(box.text));
        return;
    }
    // A text of several lines: each line under the box, indented.
    Print(box.time, "box", head);
    size_t at = 0;
    while (at <= box.text.size()) {
        size_t end = box.text.find('\n', at);
        if (end == std::string::npos) end = box.text.size();
        std::string line = box.text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        printf("%s| %s\n", kIndent, line.c_str());
        at = end + 1;
    }
}

void OnTrace(const char* kind, const std::string& text) {
    if (strcmp(kind, "typed") == 0) {
        std::string title = ForegroundTitle();
        if (runFacts->typed.empty() || runFacts->typed.back().first != title) {
            runFacts->typed.push_back({title, ""});
        }
        runFacts->typed.back().second += text;
        Add(typed, text, "");
        return;
    }
    if (strcmp(kind, "keys") == 0) {
        if (options.keys) Add(keys, text, " ");
        return;
    }
    Flush();
    if (strcmp(kind, "line") == 0) {
        OnLine(text);
    } else if (strcmp(kind, "branch") == 0) {
        OnBranch(text);
    } else if (strcmp(kind, "box") == 0) {
        OnBox();
    } else if (options.quiet) {
        return;
    } else if (options.json) {
        Emit({{"time", sim::Now()}, {"event", kind}, {"text", text}});
    } else {
        Print(sim::Now(), kind, text);
    }
}

}  // namespace

void Start(const Options& o, const std::map<int32_t, std::string>& lines,
           scenario::RunFacts* facts) {
    options = o;
    scriptLines = &lines;
    runFacts = facts;
    sim::SetTraceSink(OnTrace);
}

void Flush() {
    FlushPending(typed, "typed");
    FlushPending(keys, "keys");
}

void End(int32_t exitCode, bool timeLimit, uint64_t timeLimitMs, bool errorBox, double seconds) {
    Flush();
    if (options.json) {
        Emit({{"time", sim::Now()},
              {"event", "end"},
              {"exit_code", exitCode},
              {"time_limit", timeLimit},
              {"error_box", errorBox}});
        return;
    }
    if (timeLimit) {
        printf("stopped at the time limit of %llu ms of virtual time (%.3f s real)\n",
               static_cast<unsigned long long>(timeLimitMs), seconds);
        return;
    }
    printf("exit code %d after %llu ms of virtual time (%.3f s real)%s\n", exitCode,
           static_cast<unsigned long long>(sim::Now()), seconds,
           errorBox ? "; the script stopped after an error box" : "");
}

void Files(const std::vector<sim::FileChange>& changes) {
    static const char* const kKinds[] = {"created", "changed", "deleted"};
    if (options.json) {
        for (const sim::FileChange& c : changes)
            Emit({{"event", "file"}, {"change", kKinds[c.kind]}, {"path", c.path}});
        return;
    }
    if (changes.empty()) {
        puts("files: none created, changed or deleted");
        return;
    }
    puts("files:");
    for (const sim::FileChange& c : changes)
        printf("  %-8s %s\n", kKinds[c.kind], c.path.c_str());
}

void Note(const std::string& text) {
    if (options.json) {
        Emit({{"event", "note"}, {"text", text}});
    } else {
        puts(text.c_str());
    }
}

void Verdicts(const std::vector<scenario::Verdict>& verdicts) {
    size_t held = 0;
    for (const scenario::Verdict& v : verdicts) {
        held += v.pass ? 1 : 0;
        if (options.json) {
            nlohmann::ordered_json event = {
                {"event", "expect"}, {"result", v.pass ? "PASS" : "FAIL"}, {"what", v.what}};
            if (!v.pass) event["found"] = v.detail;
            Emit(event);
        } else if (v.pass) {
            printf("PASS %s\n", v.what.c_str());
        } else {
            printf("FAIL %s: %s\n", v.what.c_str(), v.detail.c_str());
        }
    }
    if (!options.json) {
        printf("%zu of %zu expectations hold\n", held, verdicts.size());
    }
}

}  // namespace trace
