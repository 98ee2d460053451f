// The trace printer: the sim's events, gathered where a run of them makes
// one thing (the keys of one Send), laid out for reading or as JSON.
#include "tools/parvel_sim/trace.h"

#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>

#include "tools/parvelc/text_encoding.h"

namespace trace {
namespace {

// Start copies the options here but keeps only the addresses of the two maps and the facts below,
// so the caller must keep those alive for as long as the sim sends events.
Options options;
const std::map<int32_t, std::string>* scriptLines = nullptr;
const std::map<int32_t, int32_t>* scriptEditorLines = nullptr;
scenario::RunFacts* runFacts = nullptr;

// An empty text means nothing is gathered; the time is that of the first piece, not of the last.
struct Pending {
    std::string text;
    uint64_t time = 0;
};
Pending typed, keys;

// The column where the text of an event starts, for lines that go on below.
const char kIndent[] = "                      ";

// The bound and the count are in bytes, with 0 for no bound; the count takes in the newline that
// puts adds.
uint64_t outputLimit = 0;
uint64_t printed = 0;
bool outputLimitReached = false;
bool ending = false;  // the end, the files and the verdicts are always printed

// Whether `bytes` more of the events fit the output bound; the first that
// does not asks the run to stop.
bool Room(size_t bytes) {
    // Tested first, so that JSON events printed after End still go out when the bound was reached
    // during the run.
    if (ending) return true;
    if (outputLimitReached) return false;
    // With a limit of 100 and 90 printed, a line of 9 characters and its newline just fits; one of
    // 10 is refused. After that even shorter lines are refused, so the trace breaks off at one
    // point instead of having gaps, and the stop is requested only once.
    if (outputLimit != 0 && printed + bytes > outputLimit) {
        outputLimitReached = true;
        sim::RequestStop();
        return false;
    }
    printed += bytes;
    return true;
}

std::string Dumped(const nlohmann::ordered_json& event) {
    // An indent of -1 keeps each object on one line. The replace handler puts U+FFFD for bytes
    // that are not valid UTF-8, where the default handler would throw.
    return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Emit(const nlohmann::ordered_json& event) {
    std::string line = Dumped(event);
    if (Room(line.size() + 1)) puts(line.c_str());
}

// A line of its own, counted against the output bound.
void Put(const std::string& line) {
    if (Room(line.size() + 1)) puts(line.c_str());
}

void Print(uint64_t time, const char* kind, const std::string& text) {
    // Even a time of twenty digits makes a head of 32 characters with a kind of up to six; a
    // longer kind moves the text to the right, and snprintf cuts the head at 39.
    char head[40];
    snprintf(head, sizeof head, "%8llu ms  %-6s ", static_cast<unsigned long long>(time), kind);
    Put(head + text);
}

// A text in quotes, as the user sees it: a backslash stays one.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The character that Alt and the numpad code `digits` type: a leading 0
// picks the ANSI code page, other codes the OEM one (as Windows does).
std::string AscCharacter(const std::string& digits) {
    // The mask keeps long codes from overflowing, and only the low byte counts in the end: "300"
    // gives 44, a comma. "0233" is byte 233 in the ANSI page, while "130" is byte 130 in the OEM
    // page, which is é in 437.
    unsigned value = 0;
    for (char d : digits)
        value = (value * 10 + unsigned(d - '0')) & 0xFFFF;
    char byte = char(value & 0xFF);
    // A code that is a multiple of 256 types nothing. Empty digits leave here too, before
    // digits[0] is read.
    if (byte == '\0') return std::string();
    if (digits[0] == '0') return parvelc::CodePageToUtf8(std::string(1, byte), options.codePage);
    static const struct {
        unsigned ansi, oem;
    } kOem[] = {{1250, 852}, {1251, 866}, {1253, 737},  {1254, 857}, {1255, 862},
                {1256, 720}, {1257, 775}, {1258, 1258}, {874, 874},  {932, 932},
                {936, 936},  {949, 949},  {950, 950}};
    unsigned ansi = parvelc::CodePageNumber(options.codePage);
    // Stays for ANSI pages that the table does not list, such as 1252.
    unsigned oem = 437;
    for (const auto& pair : kOem) {
        if (pair.ansi == ansi) oem = pair.oem;
    }
    return parvelc::CodePageToUtf8(std::string(1, byte), std::to_string(oem));
}

// The text is cleared in quiet mode as well, so it neither piles up nor turns up in a later run of
// keys.
void FlushPending(Pending& pending, const char* kind) {
    if (pending.text.empty()) return;
    if (options.quiet) {
        // Quiet: boxes and the end only, for people and tools alike.
    } else if (options.json) {
        Emit({{"time", pending.time}, {"event", kind}, {"text", Shown(pending.text)}});
    } else {
        std::string text = Shown(pending.text);
        Print(pending.time, kind, strcmp(kind, "typed") == 0 ? Quoted(text) : text);
    }
    pending.text.clear();
}

// Pieces join into one event under the time of the first: "a" at 100 ms and "b" at 150 ms print as
// "ab" at 100 ms. The separator goes only between pieces.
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
    // Only the first ": " splits, so later ones stay in the text: "12: Send, a: b" gives 12 and
    // "Send, a: b". strtol stops at the colon by itself.
    size_t colon = text.find(": ");
    std::string expanded = colon == std::string::npos ? text : text.substr(colon + 2);
    if (options.quiet) return;
    auto raw = scriptLines->find(number);
    // A line number the map lacks shows the expanded text as the written one, and then no separate
    // expansion is printed.
    std::string written = raw != scriptLines->end() ? raw->second : expanded;
    auto editor = scriptEditorLines->find(number);
    int32_t editorLine = editor != scriptEditorLines->end() ? editor->second : number;
    written = Shown(written);
    expanded = Shown(expanded);
    if (options.json) {
        nlohmann::ordered_json event = {{"time", sim::Now()},
                                        {"event", "line"},
                                        {"line", number},
                                        {"editor_line", editorLine},
                                        {"text", written}};
        // The expansion is added only where it differs from the written line; both went through
        // Shown first, so the comparison is between texts in the same encoding.
        if (written != expanded) event["expanded"] = expanded;
        Emit(event);
        return;
    }
    std::string place = std::to_string(number);
    if (editorLine != number) place += " (editor line " + std::to_string(editorLine) + ")";
    Print(sim::Now(), "line", place + ": " + written);
    if (written != expanded) Put(std::string(kIndent) + "= " + expanded);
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
    // The event's own text is not used: the sim must have added the box to its records before it
    // sends the event. Boxes are printed in quiet mode too.
    const sim::BoxRecord& box = sim::Boxes().back();
    std::string reply = scenario::ReplyName(box.reply);
    std::string buttons = scenario::ButtonsOf(box.flags);
    const std::string caption = Shown(box.caption);
    const std::string text = Shown(box.text);
    if (options.json) {
        Emit({{"time", box.time},
              {"event", "box"},
              {"title", caption},
              {"text", text},
              {"buttons", buttons},
              {"reply", reply}});
        return;
    }
    std::string head = Quoted(caption) + " [" + buttons + "] -> " + reply;
    if (text.find('\n') == std::string::npos) {
        Print(box.time, "box", head + ": " + Quoted(text));
        return;
    }
    // A text of several lines: each line under the box, indented.
    Print(box.time, "box", head);
    size_t at = 0;
    // The test is <= so that a text ending in a newline still shows its last, empty line. For
    // "a\r\nb" the passes start at 0 and 3 and print "a" and "b", the carriage return dropped.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Put(std::string(kIndent) + "| " + line);
        at = end + 1;
    }
}

// Receives every event of the sim. Keys and typed text are only gathered and return early; any
// other kind flushes them first, so that what was typed before an event is printed before it.
void OnTrace(const char* kind, const std::string& raw) {
    if (strcmp(kind, "keys") == 0) {
        if (options.keys) Add(keys, raw, " ");
        return;
    }
    const bool asc = strcmp(kind, "asc") == 0;
    if (strcmp(kind, "typed") == 0 || asc) {
        // Typed text is kept in the script's code page, as the scenario's.
        std::string text =
            asc ? parvelc::EncodeScript(AscCharacter(raw), options.codePage).text : raw;
        if (text.empty()) return;
        std::string title = ForegroundTitle();
        // A new entry starts whenever the foreground title changes, so typing into A, then B, then
        // A makes three entries. This happens in quiet mode as well, since the expectations need
        // it; the printed text is not split this way.
        if (runFacts->typed.empty() || runFacts->typed.back().first != title) {
            runFacts->typed.push_back({title, ""});
        }
        runFacts->typed.back().second += text;
        Add(typed, text, "");
        return;
    }
    Flush();
    if (strcmp(kind, "line") == 0) {
        OnLine(raw);
    } else if (strcmp(kind, "branch") == 0) {
        OnBranch(raw);
    } else if (strcmp(kind, "box") == 0) {
        OnBox();
    } else if (options.quiet) {
        return;
    } else if (options.json) {
        Emit({{"time", sim::Now()}, {"event", kind}, {"text", Shown(raw)}});
    } else {
        Print(sim::Now(), kind, Shown(raw));
    }
}

}  // namespace

std::string Shown(const std::string& text) {
    return parvelc::CodePageToUtf8(text, options.codePage);
}

// The sink is set last because OnTrace uses the pointers without testing them; for the same reason
// the facts must not be null. The output bound is left as it is: SetOutputLimit alone resets it.
void Start(const Options& o, const std::map<int32_t, std::string>& lines,
           const std::map<int32_t, int32_t>& editorLines, scenario::RunFacts* facts) {
    options = o;
    ending = false;
    scriptLines = &lines;
    scriptEditorLines = &editorLines;
    runFacts = facts;
    sim::SetTraceSink(OnTrace);
}

// Typed text goes out before the raw keys, even when the first key came earlier.
void Flush() {
    FlushPending(typed, "typed");
    FlushPending(keys, "keys");
}

void SetOutputLimit(uint64_t bytes) {
    outputLimit = bytes;
    printed = 0;
    outputLimitReached = false;
}
bool OutputLimitReached() { return outputLimitReached; }

void End(const Ending& e) {
    // Must come before `ending` is set, so that leftover typing still counts against the output
    // bound.
    Flush();
    ending = true;
    if (options.json) {
        nlohmann::ordered_json event = {{"time", sim::Now()},
                                        {"event", "end"},
                                        {"exit_code", e.exitCode},
                                        {"time_limit", e.bound == "time"},
                                        {"error_box", e.errorBox}};
        if (!e.bound.empty()) {
            event["bound"] = e.bound;
            event["message"] = e.boundMessage;
        }
        if (e.simExitCode != e.exitCode) event["sim_exit_code"] = e.simExitCode;
        puts(Dumped(event).c_str());
        return;
    }
    if (!e.boundMessage.empty()) printf("%s (%.3f s real)\n", e.boundMessage.c_str(), e.seconds);
    // After these bounds the message stands alone, without an exit code line; "writes" and
    // "memory" go on to print it. The JSON form gives the exit code in every case.
    if (e.bound == "time" || e.bound == "real_time" || e.bound == "events" || e.bound == "trace" ||
        e.bound == "signal")
        return;
    std::string carried;
    if (e.simExitCode != e.exitCode && !e.errorBox) {
        carried = "; parvel-sim exits with " + std::to_string(e.simExitCode) +
                  " (docs/exit-codes.md: only 0 to 123, 64 aside, pass through)";
    }
    printf("exit code %d after %llu ms of virtual time (%.3f s real)%s%s\n", e.exitCode,
           static_cast<unsigned long long>(sim::Now()), e.seconds,
           e.errorBox ? "; the script stopped after an error box" : "", carried.c_str());
}

void Files(const std::vector<sim::FileChange>& changes) {
    // Indexed by the change's kind, so the order must match the values 0, 1 and 2 of that kind.
    static const char* const kKinds[] = {"created", "changed", "deleted"};
    if (options.json) {
        // JSON gives no event at all when nothing changed. These events pass through Emit, so they
        // escape the output bound only if End was called before; the plain form below prints
        // without counting.
        for (const sim::FileChange& c : changes)
            Emit({{"time", sim::Now()},
                  {"event", "file"},
                  {"change", kKinds[c.kind]},
                  {"path", Shown(c.path)}});
        return;
    }
    if (changes.empty()) {
        puts("files: none created, changed or deleted");
        return;
    }
    puts("files:");
    for (const sim::FileChange& c : changes)
        printf("  %-8s %s\n", kKinds[c.kind], Shown(c.path).c_str());
}

// The text is not passed through Shown, unlike the script's own texts, so the caller hands it over
// in UTF-8.
void Note(const std::string& text) {
    if (options.json) {
        Emit({{"time", sim::Now()}, {"event", "note"}, {"text", text}});
    } else {
        puts(text.c_str());
    }
}

// Verdicts are printed in quiet mode too. The detail is given only for a failure, and the closing
// count only in the plain form, where an empty list gives "0 of 0".
void Verdicts(const std::vector<scenario::Verdict>& verdicts) {
    size_t held = 0;
    for (const scenario::Verdict& v : verdicts) {
        held += v.pass ? 1 : 0;
        if (options.json) {
            nlohmann::ordered_json event = {{"time", sim::Now()},
                                            {"event", "expect"},
                                            {"result", v.pass ? "PASS" : "FAIL"},
                                            {"what", Shown(v.what)}};
            if (!v.pass) event["found"] = Shown(v.detail);
            Emit(event);
        } else if (v.pass) {
            printf("PASS %s\n", Shown(v.what).c_str());
        } else {
            printf("FAIL %s: %s\n", Shown(v.what).c_str(), Shown(v.detail).c_str());
        }
    }
    if (!options.json) {
        printf("%zu of %zu expectations hold\n", held, verdicts.size());
    }
}

}  // namespace trace
