// parvel-sim's command, in steps: the command line, the script, the sandbox
// and the scenario's desktop, the run, and the verdict.
#include <ctype.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "format/archive_format.h"
#include "host/startup.h"
#include "package/script_archive.h"
#include "package/script_store.h"
#include "parvel_version.h"
#include "platform/sim/sim.h"
#include "platform/ui.h"
#include "tools/parvel_sim/scenario.h"
#include "tools/parvel_sim/sim_cli.h"
#include "tools/parvel_sim/trace.h"
#include "tools/parvelc/file_reading.h"
#include "tools/parvelc/text_encoding.h"

namespace {

// The exit codes of a run that does not end with the script's own code.
constexpr int kExitScriptError = 2;
// Given only to a judged run. In an unjudged run CarriedExitCode passes a script's own 1 through,
// so the number alone does not tell the two apart.
constexpr int kExitFailedExpectation = 1;
constexpr int kExitUsage = 64;
constexpr int kExitTimeLimit = 124;   // also every other bound of parvel-sim's own
constexpr int kExitNotCarried = 125;  // a script's code that would read as another outcome

// The script's exit code as parvel-sim passes it on: 0 to 123 as they are,
// but 64, and any other code (negative, above 123), which would read as one
// of parvel-sim's own outcomes or be cut to 8 bits, gives 125. The full code
// is in the trace.
int CarriedExitCode(int code) {
    // For example 3 stays 3, while 64, -1 and 256 all give 125. Passed on as it is, 256 would
    // reach the shell as 0 and look like success.
    return code >= 0 && code <= 123 && code != kExitUsage ? code : kExitNotCarried;
}

// parvel-sim's own bounds: defaults that a real script never meets.
struct Bounds {
    // ParseCommandLine overwrites these fields through pointers, so an option that is not given
    // leaves its default. A 0 means no bound.
    uint64_t realSeconds = 600;
    uint64_t events = 20000000;
    uint64_t writeBytes = uint64_t(1) << 30;
    uint64_t traceBytes = uint64_t(256) << 20;
    uint64_t memoryBytes = uint64_t(1) << 30;
};

// A size in bytes, with an optional K, M or G (binary units).
bool ParseSize(const std::string& text, uint64_t* out) {
    // strtoull itself would skip leading blanks and take a sign, so "-1" would come back as a huge
    // number. Asking for a digit first shuts that out, and empty text too.
    if (text.empty() || !isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old value would make a good
    // number fail.
    errno = 0;
    unsigned long long value = strtoull(text.c_str(), &end, 10);
    if (errno != 0) return false;
    int shift = 0;
    if (*end == 'K' || *end == 'k') shift = 10;
    if (*end == 'M' || *end == 'm') shift = 20;
    if (*end == 'G' || *end == 'g') shift = 30;
    if (shift != 0) ++end;
    // Anything after the one suffix letter is refused, so "1KB" fails. The comparison is made
    // before the shift, which would drop high bits: "2K" gives 2 << 10 = 2048, while
    // "17179869184G" fails because UINT64_MAX >> 30 is 17179869183.
    if (*end != '\0' || value > (UINT64_MAX >> shift)) return false;
    *out = uint64_t(value) << shift;
    return true;
}

// Watches the run from a thread of its own: the real-time bound, and
// SIGINT and SIGTERM (blocked in every other thread). Either asks the run
// to stop; a run that does not stop within its grace period is ended here,
// its sandbox removed.
class Watchdog {
  public:
    // The signals are blocked before the thread is created because a new thread inherits its
    // creator's mask. The watcher can then collect them with sigtimedwait, and threads the caller
    // starts later do not take them either. The mask stays in force after Stop.
    void Start(uint64_t realSeconds, bool keepSandbox) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        thread_ = std::thread(
            [this, set, realSeconds, keepSandbox] { Watch(set, realSeconds, keepSandbox); });
    }
    // Sets the flag and waits for the watcher, which sees it within about one tick. It has to run
    // before the object is destroyed, since destroying a std::thread that is still joinable ends
    // the process.
    void Stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The first signal caught, or 0 for none. Like RealTimeReached, it is final only once Stop has
    // returned.
    int Signal() const { return signal_; }
    bool RealTimeReached() const { return realTimeReached_; }

  private:
    void Watch(sigset_t set, uint64_t realSeconds, bool keepSandbox) {
        // The steady clock, so that setting the system's time neither shortens nor stretches the
        // limit.
        auto started = std::chrono::steady_clock::now();
        auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                .count();
        };
        // 50 ms. The wait for a signal is also the loop's sleep: on a timeout sigtimedwait returns
        // -1, which matches neither signal, and the loop goes on to test the clock and `done_`.
        timespec tick = {0, 50 * 1000 * 1000};
        while (!done_) {
            int caught = sigtimedwait(&set, nullptr, &tick);
            if (caught == SIGINT || caught == SIGTERM) {
                signal_ = caught;
                break;
            }
            if (realSeconds != 0 && elapsed() >= double(realSeconds)) {
                realTimeReached_ = true;
                break;
            }
        }
        // The run may have ended while the loop was being left; then there is nothing to stop.
        // `signal_` or `realTimeReached_` stays set all the same, and RunAndReport reports it.
        if (done_) return;
        sim::RequestStop();
        // The run stops at its next turn; a step that never comes back is
        // ended with the process.
        auto asked = elapsed();
        // A grace period of 5 seconds from the request, tested about every 20 ms. A run that ends
        // within it goes through the normal report in RunAndReport.
        while (!done_ && elapsed() - asked < 5.0) {
            timespec pause = {0, 20 * 1000 * 1000};
            int caught = sigtimedwait(&set, nullptr, &pause);
            // `signal_` is left as it was. After the real-time limit a single signal ends the
            // grace period, and the exit code is still 124.
            if (caught == SIGINT || caught == SIGTERM) break;  // asked twice: end now
        }
        if (done_) return;
        // _exit does not flush stdio, so what is still buffered of the output would be lost
        // without this.
        fflush(stdout);
        fprintf(stderr, "parvel-sim: the run did not stop when asked; ended%s\n",
                keepSandbox ? "" : ", its sandbox removed");
        // Done by hand because _exit runs no destructors, so the Cleanup object in RunParvelSim
        // never gets its turn.
        sim::CloseSandbox(keepSandbox);
        // The usual shell form for a signal: SIGINT (2) gives 130, SIGTERM (15) gives 143. _exit
        // and not exit, because the script's thread may still be running and would see static
        // objects destroyed under it.
        _exit(signal_ != 0 ? 128 + signal_ : kExitTimeLimit);
    }

    std::thread thread_;
    // Atomic because two threads share them: the caller of Stop writes `done_` and the watcher
    // reads it, while the watcher writes the other two and the caller reads them.
    std::atomic<bool> done_{false};
    std::atomic<int> signal_{0};
    std::atomic<bool> realTimeReached_{false};
};

// Where the script lives in the sandbox: its directory is also the
// working directory, whatever path it was given by.
const char kScriptDir[] = "C:\\script";

// Returns the code so that a caller can report and leave in one statement. It also serves setup
// that fails before the script starts, such as a sandbox that does not open, so those runs end
// with 64 too.
int UsageError(const std::string& message) {
    fprintf(stderr, "parvel-sim: %s\nRun 'parvel-sim --help' for the usage.\n", message.c_str());
    return kExitUsage;
}

// For a script that cannot be read or filed. It gives the same code as an error box and leaves out
// the hint about --help, as the command line itself was in order.
int ScriptUnreadable(const std::string& message) {
    fprintf(stderr, "parvel-sim: %s\n", message.c_str());
    return kExitScriptError;
}

// The script's command line as the program would get it: words with
// spaces quoted.
std::string CommandLineOf(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        // The words `one` and `two words` become one "two words". Only a space brings quotes;
        // other characters are passed as they are.
        line += word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
    }
    return line;
}

// Splits at '/' only, as the path is one of the host's. A path without a slash is a file name
// already.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the last extension goes: "my.script.aut" gives "my.script". A name whose only dot comes
// first, such as ".aut", is kept whole, as its stem would be empty.
std::string WithoutExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The words as typed, one entry for each time an option is given; ApplyShorthands parses them. The
// order between different options is lost: windows are added from --window, then --active, then
// --window-at.
struct Shorthands {
    std::vector<std::string> replies, windows, windowsAt, actives, programs;
};

// The options of the first parvel-sim stay as shorthands of a scenario's entries.
bool ApplyShorthands(const Shorthands& s, scenario::Scenario* plan, std::string* error) {
    // Entries are appended to what `plan` already holds, so those of a loaded scenario come before
    // the ones from the command line. On an error the plan may be partly filled, and the caller
    // gives up the run.
    for (const std::string& word : s.replies) {
        scenario::BoxAnswer answer;
        answer.word = word;
        answer.reply = scenario::ReplyOfWord(word);
        // ReplyOfWord gives 0 for a word it does not know, so 0 can never be stored as an answer.
        if (answer.reply == 0) {
            *error = "--reply: unknown answer '" + word +
                     "'; use ok, cancel, abort, retry, ignore, yes, no, tryagain or continue";
            return false;
        }
        plan->boxes.push_back(answer);
    }
    for (const std::string& title : s.windows) {
        plan->windows.emplace_back();
        plan->windows.back().title = title;
    }
    for (const std::string& title : s.actives) {
        plan->windows.emplace_back();
        plan->windows.back().title = title;
        plan->windows.back().active = true;
    }
    // "500:Save: As" gives 500 ms and the title "Save: As", since only the first colon divides.
    for (const std::string& spec : s.windowsAt) {
        size_t colon = spec.find(':');
        char* end = nullptr;
        unsigned long long at = strtoull(spec.c_str(), &end, 10);
        // The number must end exactly at the first colon, so "5x:Title" is refused. The test for a
        // missing colon comes first because the pointer sum after it would be meaningless with
        // npos. The digit test refuses the blanks and signs that strtoull would accept.
        if (colon == std::string::npos || colon == 0 || end != spec.c_str() + colon ||
            !isdigit(static_cast<unsigned char>(spec[0]))) {
            *error = "--window-at takes MS:TITLE, not '" + spec + "'";
            return false;
        }
        plan->windows.emplace_back();
        plan->windows.back().title = spec.substr(colon + 1);
        plan->windows.back().appear = at;
    }
    for (const std::string& spec : s.programs) {
        // The first '=' ends the name, so a title may hold more of them. Without one, substr takes
        // the whole text.
        size_t equals = spec.find('=');
        scenario::Program program;
        // NAME[:EXIT[:MS]]: the numbers at the end, after colons.
        std::string name = spec.substr(0, equals);
        std::vector<std::string> numbers;
        // Reads from the right and takes two numbers at most. "setup.exe:3:500" first yields 500,
        // then 3, and inserting at the front restores the order {3, 500}. A tail that is no number
        // ends the loop, so the colon in "C:\tools\x.exe" stays part of the name.
        for (size_t colon = name.rfind(':'); colon != std::string::npos && numbers.size() < 2;
             colon = name.rfind(':')) {
            std::string tail = name.substr(colon + 1);
            // Up to ten digits, or a minus and up to nine. The search starts after a minus sign
            // and so finds nothing wrong in a lone "-", which is why that is refused separately.
            bool whole =
                !tail.empty() && tail.size() < 11 &&
                tail.find_first_not_of("0123456789", tail[0] == '-' ? 1 : 0) == std::string::npos &&
                tail != "-";
            if (!whole) break;
            numbers.insert(numbers.begin(), tail);
            // Cuts the colon along with the number, so that the next rfind reaches the colon
            // before it.
            name.erase(colon);
        }
        program.name = scenario::ProgramKey(name);
        if (program.name.empty()) {
            *error = "--program takes NAME[:EXIT[:MS]][=TITLE], not '" + spec + "'";
            return false;
        }
        // A single number is the exit code; the running time can only be given after it. What is
        // left out keeps the default of scenario::Program.
        if (!numbers.empty()) program.exitCode = int32_t(strtol(numbers[0].c_str(), nullptr, 10));
        if (numbers.size() > 1) program.runMs = strtoull(numbers[1].c_str(), nullptr, 10);
        if (equals != std::string::npos) program.window = spec.substr(equals + 1);
        plan->programs.push_back(program);
    }
    return true;
}

// The longest virtual time a run may take: 49 days.
constexpr uint64_t kMaxTimeLimit = 0xFFFFFFFFu;

// Plain digits only, with no suffix as in ParseSize. 4294967295 has ten digits, so limiting the
// length first means that strtoull cannot overflow. 0 is accepted as a limit of 0 ms.
bool ParseTimeLimit(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c))) return false;
    }
    uint64_t value = strtoull(text.c_str(), nullptr, 10);
    if (value > kMaxTimeLimit) return false;
    *out = value;
    return true;
}

// Files the script: from the archive of a program made by parvelc, or the
// file's text. False with `error` for anything that is neither.
bool FileScript(const std::string& path, const std::string& bytes, const std::string& programPath,
                const std::string& encoding, std::string* stored, std::string* error) {
    // "MZ" opens every DOS and Windows executable. RunParvelSim makes the same test to choose
    // where the bytes are put, and the two must agree: this branch opens `programPath`, not
    // `path`.
    if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') {
        // The program is in the sandbox already: its FileInstall files come from there.
        ScriptArchive archive;
        uint8_t* block = nullptr;
        uint32_t size = 0;
        // The entry is extracted only if the archive opened. Either failure gives the one message
        // below, as both mean that no script can be had from the program.
        bool carried =
            archive.Open(programPath.c_str()) == kArchiveOk &&
            archive.ExtractToMemory(archive::kScriptEntryName, &block, &size) == kArchiveOk;
        archive.Close();
        if (!carried) {
            *error = path + " is a Windows program that carries no script (not made by parvelc)";
            return false;
        }
        // The text is copied before `block` is freed. The copy belongs to RunParvelSim and lasts
        // through the run, where EditorLines reads it again.
        stored->assign(reinterpret_cast<const char*>(block), size);
        bool filed = scriptStore.FileLines(stored->data(), size);
        free(block);
        if (!filed) *error = "cannot hold the script of " + path;
        return filed;
    }
    // Tested before the search for zero bytes: UTF-16 text is full of them and would otherwise get
    // the vaguer message below.
    if (!parvelc::WideTextName(bytes).empty()) {
        *error = path + " is " + parvelc::WideTextName(bytes) +
                 ", which the program cannot read; save it as UTF-8 or ANSI";
        return false;
    }
    if (bytes.find('\0') != std::string::npos) {
        *error =
            path + " is not a text file; a script is plain text (or a program made by parvelc)";
        return false;
    }
    // The compiler's own step: the bytes the compiled program would carry.
    parvelc::EncodedScript encoded = parvelc::EncodeScript(bytes, encoding);
    // A character the code page lacks is let pass in a comment. The first one anywhere else ends
    // the filing with its line and column.
    for (const parvelc::UnfitCharacter& unfit : encoded.unfit) {
        if (unfit.inComment) continue;
        char place[64];
        snprintf(place, sizeof place, ":%d:%d: the character U+%04X", unfit.line, unfit.column,
                 unsigned(unfit.codePoint));
        *error = path + place + " has no place in code page " + encoding +
                 " (parvelc would not compile it): choose another with --encoding";
        return false;
    }
    // Only a warning: it goes to stderr and the script still runs.
    for (const parvelc::ShiftedCharacter& shifted : encoded.shifted) {
        fprintf(stderr,
                "parvel-sim: %s:%d:%d: warning: a double-byte character's second byte reads as "
                "'%c' (run parvelc --check for more)\n",
                path.c_str(), shifted.line, shifted.column, shifted.secondByte);
    }
    *stored = encoded.text;
    if (!scriptStore.FileLines(stored->data(), uint32_t(stored->size()))) {
        *error = "cannot hold the script " + path;
        return false;
    }
    return true;
}

// Collects the lines from the script store, so it needs FileScript to have succeeded first. The
// key is the number the store reports, not the index `i`. Ad lib lines go into the same map, and
// on an equal number the later entry replaces the earlier.
std::map<int32_t, std::string> LinesAsWritten() {
    std::map<int32_t, std::string> lines;
    // Room for 16384 characters and the terminator, the same line length at which EditorLines
    // splits. Being static, it is shared by all calls, so the function must not run in two threads
    // at once.
    static char text[16385];
    int32_t number = 0;
    for (int32_t i = 1; scriptStore.GetLine(i, text, &number); ++i)
        lines[number] = text;
    for (int32_t i = 1; scriptStore.GetAdlibLine(i, text, &number); ++i)
        lines[number] = text;
    return lines;
}

// The editor's line of each stored line, by the number the error box
// shows: that number counts a run of line breaks as one, the editor each.
std::map<int32_t, int32_t> EditorLines(const std::string& text) {
    std::map<int32_t, int32_t> lines;
    int32_t number = 1;
    int32_t editorLine = 1;
    size_t pos = 0;
    while (pos < text.size()) {
        lines[number] = editorLine;
        size_t length = 0;
        // A line longer than 16384 characters is cut here. The rest gets the next number but keeps
        // the same editor line, since no break has been passed.
        while (pos < text.size() && length < 16384 && text[pos] != '\r' && text[pos] != '\n') {
            ++pos;
            ++length;
        }
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) {
            // CR LF is one break. Taking its two characters singly would count the editor's line
            // twice.
            bool crLf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
            pos += crLf ? 2 : 1;
            ++editorLine;
        }
        ++number;
    }
    return lines;
}

// The scenario's texts (UTF-8, as TOML holds them) in the script's code
// page, as the program's own texts are: titles, answers, files and values.
void ScenarioInCodePage(scenario::Scenario* plan, const std::string& codePage) {
    // With raw the script's bytes are stored unconverted, so the scenario's texts stay as they are
    // too.
    if (codePage == parvelc::kRawEncoding) return;
    // Only the converted text is used; the lists of unfit and shifted characters that FileScript
    // reports are dropped here.
    auto in = [&](std::string& text) { text = parvelc::EncodeScript(text, codePage).text; };
    for (scenario::Window& w : plan->windows) {
        in(w.title);
        in(w.edit);
        for (std::string& text : w.texts)
            in(text);
    }
    for (scenario::BoxAnswer& b : plan->boxes)
        in(b.title);
    for (scenario::DialogAnswer& d : plan->inputs)
        in(d.text);
    for (scenario::DialogAnswer& d : plan->fileDialogs)
        in(d.text);
    for (scenario::Program& p : plan->programs)
        in(p.window);
    for (scenario::FileSetting& f : plan->files) {
        in(f.path);
        in(f.contents);
    }
    // What the script is given and what is expected of it go through the same conversion. A list
    // left out would keep its UTF-8 bytes, and its non-ASCII text would no longer match what the
    // script writes in its code page.
    for (auto* inis : {&plan->inis, &plan->expectedInis}) {
        for (scenario::IniSetting& i : *inis) {
            in(i.file);
            in(i.section);
            in(i.key);
            in(i.value);
        }
    }
    for (auto* registry : {&plan->registry, &plan->expectedRegistry}) {
        for (scenario::RegistrySetting& r : *registry) {
            in(r.key);
            in(r.name);
            in(r.text);
        }
    }
    for (scenario::TypedExpectation& t : plan->typed) {
        in(t.window);
        in(t.text);
    }
    for (scenario::FileExpectation& f : plan->expectedFiles) {
        in(f.path);
        in(f.contents);
    }
    for (scenario::BoxExpectation& b : plan->expectedBoxes) {
        in(b.title);
        in(b.text);
    }
}

// The exit codes are written out as text, so a change to one of the kExit constants needs a change
// here as well.
const char kFooter[] =
    "\nWords after -- are the script's command-line words (%1%, %2%, ...).\n"
    "\nThe script runs in a fresh sandbox directory: its drives (C:, D:, ... and Z:)\n"
    "lie inside it and nothing else is reachable unless mapped with --map. The\n"
    "script itself is C:\\script\\NAME (also the working directory). The run ends\n"
    "with the files the script created, changed or deleted.\n"
    "\n"
    "Exit codes: the script's own (its Exit code); 2 after an error box; with a\n"
    "scenario's expectations 0 when all hold and 1 when one fails; 64 for a usage\n"
    "error; 124 when the virtual time limit stops the script.\n"
    "\n"
    "Scenarios, the trace and the sandbox: docs/parvel-sim.md. Every command of\n"
    "the script language: docs/reference.md (installed in share/doc/parvel/).\n";

// What the command line asks for.
struct Request {
    // ParseCommandLine fills this in, except `isProgram`, which RunParvelSim sets once it has the
    // script's bytes.
    std::string scriptPath, scenarioPath, filesDir;
    std::vector<std::string> maps, words;
    bool keep = false;
    // Its `codePage` serves more than the trace: the script and the scenario's texts are converted
    // by it too.
    trace::Options traceOptions;
    uint64_t timeLimit = 3600 * 1000;
    // Tells a limit given on the command line from the default of one hour, so that a scenario's
    // own limit can replace the default but not the option.
    bool timeLimitGiven = false;
    bool isProgram = false;  // SCRIPT is a program made by parvelc
    Bounds bounds;
    Shorthands shorthands;
};

// Reads the command line into `request`; false with the exit code in `code`
// when the run ends here (help, version, a usage error).
bool ParseCommandLine(const std::vector<std::string>& args, Request* request, int* code) {
    // The script's own words follow "--"; everything before it is ours.
    std::vector<std::string> ours;
    // Only the first "--" divides. With `a.aut --keep -- x -- y` the script's words are x, -- and
    // y, and CLI11 never sees them, so they may look like options.
    bool scriptWords = false;
    for (const std::string& arg : args) {
        if (!scriptWords && arg == "--") {
            scriptWords = true;
        } else {
            (scriptWords ? request->words : ours).push_back(arg);
        }
    }

    // CLI11 keeps references to the variables bound below and writes to them in parse, so the
    // local strings must live until then.
    CLI::App app{
        "Runs SCRIPT on a simulated desktop with a virtual clock, inside a sandbox,\n"
        "and prints what it did.",
        "parvel-sim"};
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("parvel-sim ") + PARVEL_VERSION);
    Shorthands& shorthands = request->shorthands;
    app.add_option("SCRIPT", request->scriptPath,
                   "the script, a program made by parvelc, or - for standard input")
        ->required();
    app.add_option("--scenario", request->scenarioPath,
                   "the desktop the script meets and what must hold at the end (TOML)")
        ->type_name("FILE");
    // An option bound to a vector would otherwise take all the plain words after it, and `--map
    // D:=dir a.aut` would swallow the script's name. With this, each use takes one value. The
    // other repeatable options need it for the same reason.
    app.add_option("--map", request->maps, "map a drive to a directory of its own (repeatable)")
        ->type_name("D:=DIR")
        ->allow_extra_args(false);
    app.add_option("--files", request->filesDir, "copy the directory DIR into C:\\script first")
        ->type_name("DIR");
    app.add_flag("--keep", request->keep,
                 "keep the sandbox directory after the run (its path is shown)");
    app.add_flag("--quiet", request->traceOptions.quiet, "show only the boxes and the end");
    app.add_flag("--keys", request->traceOptions.keys, "show the raw key events too");
    app.add_flag("--json", request->traceOptions.json, "one JSON object per event");
    app.add_option("--encoding", request->traceOptions.codePage,
                   "the code page a UTF-8 script is stored in, as parvelc's option (default 1252)")
        ->type_name("CP|raw");
    // Limits are taken as text and parsed further down, which allows for size suffixes and for
    // messages that name the accepted range.
    std::string limitText;
    auto* limitOption =
        app.add_option("--time-limit", limitText, "stop after MS of virtual time (default 3600000)")
            ->type_name("MS");
    std::string realText, eventText, writeText, traceText, memoryText;
    app.add_option("--real-time-limit", realText,
                   "stop after SECONDS of real time (default 600; 0: none)")
        ->type_name("SECONDS");
    app.add_option("--event-limit", eventText,
                   "stop after N key and mouse events (default 20000000; 0: none)")
        ->type_name("N");
    app.add_option("--write-limit", writeText,
                   "writes past BYTES fail as on a full disk (default 1G; 0: none)")
        ->type_name("BYTES");
    app.add_option("--trace-limit", traceText,
                   "stop when the trace passes BYTES (default 256M; 0: none)")
        ->type_name("BYTES");
    app.add_option("--memory-limit", memoryText,
                   "the script's memory past BYTES cannot be had (default 1G; 0: none)")
        ->type_name("BYTES");
    app.add_option("--reply", shorthands.replies,
                   "answer the next box: ok, cancel, abort, retry, ignore, yes, no, tryagain or "
                   "continue (repeatable)")
        ->type_name("WORD")
        ->allow_extra_args(false);
    app.add_option("--window", shorthands.windows,
                   "a window of another program exists from the start")
        ->type_name("TITLE")
        ->allow_extra_args(false);
    app.add_option("--window-at", shorthands.windowsAt, "such a window appears at MS milliseconds")
        ->type_name("MS:TITLE")
        ->allow_extra_args(false);
    app.add_option("--active", shorthands.actives, "like --window, and it is the active window")
        ->type_name("TITLE")
        ->allow_extra_args(false);
    app.add_option("--program", shorthands.programs,
                   "a program the script may Run: its exit code, how long it runs (ms) and the "
                   "title of the window it opens")
        ->type_name("NAME[:EXIT[:MS]][=TITLE]")
        ->allow_extra_args(false);
    // CLI11 takes its vector of arguments from the back, so it expects them in reverse order.
    std::vector<std::string> reversed(ours.rbegin(), ours.rend());
    // Help and version requests arrive as exceptions derived from ParseError. They must be caught
    // before it, or they would be reported as usage errors.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        printf("%s", app.help().c_str());
        *code = 0;
        return false;
    } catch (const CLI::CallForVersion&) {
        printf("parvel-sim %s\n", PARVEL_VERSION);
        *code = 0;
        return false;
    } catch (const CLI::ParseError& e) {
        *code = UsageError(e.what());
        return false;
    }

    // Ties each option's text to the bound it sets, so that one loop can check them all. The
    // entries refer to locals of this function and must not outlive it.
    struct SizeOption {
        const char* name;
        const std::string& text;
        uint64_t* value;
    } sizes[] = {{"--real-time-limit", realText, &request->bounds.realSeconds},
                 {"--event-limit", eventText, &request->bounds.events},
                 {"--write-limit", writeText, &request->bounds.writeBytes},
                 {"--trace-limit", traceText, &request->bounds.traceBytes},
                 {"--memory-limit", memoryText, &request->bounds.memoryBytes}};
    for (const SizeOption& size : sizes) {
        // Seconds and events are counts, not sizes, so a suffix is refused for them:
        // "--event-limit 20M" ends on its last character although ParseSize accepts it. The entry
        // is recognised by the address of its bound.
        bool counts =
            size.value == &request->bounds.realSeconds || size.value == &request->bounds.events;
        // Keeps the default from Bounds when the option was not given.
        if (size.text.empty()) continue;
        if (!ParseSize(size.text, size.value) ||
            (counts && !isdigit(static_cast<unsigned char>(size.text.back())))) {
            *code = UsageError(std::string(size.name) + " takes " +
                               (counts ? "a whole number" : "a number of bytes (K, M, G allowed)") +
                               ", 0 for no bound; not '" + size.text + "'");
            return false;
        }
    }
    // A reference, so that the spelling is settled in the request itself. ScenarioInCodePage later
    // compares it with kRawEncoding exactly.
    std::string& encoding = request->traceOptions.codePage;
    if (encoding == "RAW" || encoding == "Raw") encoding = parvelc::kRawEncoding;
    if (!parvelc::IsKnownEncoding(encoding)) {
        *code = UsageError("--encoding takes a code page number this system knows, or raw; not '" +
                           encoding + "'");
        return false;
    }
    request->timeLimitGiven = !limitOption->empty();
    if (request->timeLimitGiven && !ParseTimeLimit(limitText, &request->timeLimit)) {
        *code = UsageError("--time-limit takes a whole number of milliseconds from 0 to " +
                           std::to_string(kMaxTimeLimit) + ", not '" + limitText + "'");
        return false;
    }
    return true;
}

// The most a script file may hold: parvelc's own bound, so that the sim
// runs no script the compiler would refuse.
constexpr uint64_t kMaxScriptBytes = parvelc::kMaxScriptBytes;

// Reads at most kMaxScriptBytes + 1 bytes of `in`.
bool ReadBounded(FILE* in, std::string* out) {
    char chunk[65536];
    size_t n;
    // The size is tested after each chunk, so `out` may pass the bound by up to a chunk. That
    // still counts as success here: ReadScript sees the excess and gives the message about size.
    // Stopping early keeps endless input from filling memory.
    while ((n = fread(chunk, 1, sizeof chunk, in)) > 0) {
        out->append(chunk, n);
        if (out->size() > kMaxScriptBytes) return true;
    }
    // fread returns 0 both at the end and on an error; ferror tells which it was.
    return !ferror(in);
}

// Reads the script's bytes ("-": standard input); false with the exit code
// in `code`. A script that cannot be read ends the run as the program ends
// when it cannot load its script.
bool ReadScript(const std::string& path, std::string* bytes, int* code) {
    if (path == "-") {
        if (!ReadBounded(stdin, bytes)) {
            *code = ScriptUnreadable("cannot read the script from standard input");
            return false;
        }
    } else {
        // The kind of file is checked before it is opened, because opening a named pipe for
        // reading would wait until something writes to it. stat follows links, so a link to a
        // regular file is accepted.
        struct stat info;
        if (stat(path.c_str(), &info) != 0) {
            *code = ScriptUnreadable("cannot find the script " + path);
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            *code = ScriptUnreadable(path + " is a directory, not a script");
            return false;
        }
        // A device or a pipe may never end: only files (and "-") are read.
        if (!S_ISREG(info.st_mode)) {
            *code = ScriptUnreadable(path +
                                     " is not a regular file (a device or a pipe); give a "
                                     "script file, or '-' to read standard input");
            return false;
        }
        FILE* in = fopen(path.c_str(), "rb");
        bool read = in != nullptr && ReadBounded(in, bytes);
        if (in != nullptr) fclose(in);
        if (!read) {
            *code = ScriptUnreadable("cannot read the script " + path + ": " + strerror(errno));
            return false;
        }
    }
    // Serves both ways of reading. The shift by 20 turns bytes into MiB for the message.
    if (bytes->size() > kMaxScriptBytes) {
        *code = ScriptUnreadable(path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                                 " MiB, the most a script may hold");
        return false;
    }
    return true;
}

// Maps the drives and seeds C:\script; false with `error` for a usage error.
bool PrepareDrives(const Request& request, std::string* error) {
    // Needs the sandbox to be open. The first mapping that fails ends the run, with those before
    // it already made.
    for (const std::string& map : request.maps) {
        // At least one character must follow "D:=". The length is tested first so that the
        // characters looked at are there: for "D:=/data" the drive is D and the directory starts
        // at offset 3.
        bool shaped = map.size() > 3 && isalpha(static_cast<unsigned char>(map[0])) &&
                      map[1] == ':' && map[2] == '=';
        if (!shaped) {
            *error = "--map takes D:=DIR, not '" + map + "'";
            return false;
        }
        if (tolower(static_cast<unsigned char>(map[0])) == 'c') {
            *error = "--map: C: is the sandbox's own drive; map another letter";
            return false;
        }
        if (!sim::MapDrive(map[0], map.c_str() + 3, error)) {
            *error = "--map: " + *error;
            return false;
        }
    }
    // Comes before RunParvelSim places the script, so the script is written after any file of the
    // same name from DIR.
    if (!request.filesDir.empty() &&
        !sim::SeedSandbox(request.filesDir.c_str(), kScriptDir, error)) {
        *error = "--files: " + *error;
        return false;
    }
    return true;
}

// Runs the loaded script and reports it; returns parvel-sim's exit code.
int RunAndReport(const Request& request, const scenario::Scenario& plan, uint64_t timeLimit,
                 const std::string& stored, scenario::RunFacts& facts) {
    // Both maps use the script's line numbers as keys: one gives the text, the other the editor's
    // line. They are made before the run and live until this function returns, as the trace starts
    // with them.
    std::map<int32_t, std::string> lines = LinesAsWritten();
    std::map<int32_t, int32_t> editorLines = EditorLines(stored);
    const Bounds& bounds = request.bounds;
    trace::Start(request.traceOptions, lines, editorLines, &facts);
    trace::SetOutputLimit(bounds.traceBytes);
    if (!request.isProgram) {
        for (const auto& line : lines) {
            // Compares the first 11 characters, the length of "FileInstall", in any case. The
            // break after the note keeps it to one, however many such lines there are.
            if (strncasecmp(line.second.c_str(), "FileInstall", 11) != 0) continue;
            trace::Note(
                "note: FileInstall takes its files out of the program parvelc makes; run "
                "from a script file there is no program, so each FileInstall copies "
                "nothing and sets ERRORLEVEL 1 (give parvel-sim the compiled program)");
            break;
        }
    }
    sim::SetEventLimit(bounds.events);
    sim::SetWriteLimit(bounds.writeBytes);
    sim::SetMemoryLimit(bounds.memoryBytes);
    // Started just before the run, so that the real-time limit covers the script and not the
    // setup.
    Watchdog watchdog;
    watchdog.Start(bounds.realSeconds, request.keep);
    auto started = std::chrono::steady_clock::now();
    int code = ProgramMainWithLoadedScript(CommandLineOf(request.words).c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // From here on the watcher can no longer end the process in the middle of the report, and its
    // two results are final.
    watchdog.Stop();
    sim::SetTraceSink(nullptr);
    // Asked before the limit is lifted on the next line, so that the answer is about the run.
    bool memoryLimitReached = sim::MemoryLimitReached();
    sim::SetMemoryLimit(0);  // the report's own memory is not the script's

    facts.exitCode = code;
    for (const sim::BoxRecord& box : sim::Boxes())
        facts.errorBox = facts.errorBox || scenario::IsErrorBox(box.caption.c_str(), box.flags);
    trace::Ending ending;
    ending.exitCode = code;
    // An error box outweighs the script's code: a script that showed one and then ended with 0
    // gives 2.
    ending.simExitCode = facts.errorBox ? kExitScriptError : CarriedExitCode(code);
    ending.errorBox = facts.errorBox;
    ending.seconds = seconds;
    // The bound that stopped the run comes first; a bound that only made
    // writes or allocations fail is named too.
    auto bound = [&](const char* name, const std::string& message) {
        // Only the first call sets the name; later ones add to the message. After SIGINT in a run
        // whose writes also failed, the bound is "signal" and the message gives both, with "; "
        // between. The order of the tests below is therefore their priority.
        if (ending.bound.empty()) ending.bound = name;
        ending.boundMessage += (ending.boundMessage.empty() ? "" : "; ") + message;
    };
    auto number = [](uint64_t n) { return std::to_string(n); };
    if (watchdog.Signal() != 0) {
        bound("signal",
              std::string("stopped by ") + (watchdog.Signal() == SIGINT ? "SIGINT" : "SIGTERM"));
    }
    if (watchdog.RealTimeReached()) {
        bound("real_time", "stopped at the real-time limit of " + number(bounds.realSeconds) +
                               " s, at " + number(sim::Now()) +
                               " ms of virtual time (--real-time-limit changes it)");
    }
    if (trace::OutputLimitReached()) {
        bound("trace", "stopped: the trace passed its limit of " + number(bounds.traceBytes) +
                           " bytes (--trace-limit changes it)");
    }
    // Strictly greater: a run with exactly the allowed number of events has not met the limit. The
    // test for 0 is needed because with no bound the first event would already exceed it.
    if (bounds.events != 0 && sim::InputEventCount() > bounds.events) {
        bound("events", "stopped after the limit of " + number(bounds.events) +
                            " key and mouse events (--event-limit changes it)");
    }
    if (sim::TimeLimitReached()) {
        bound("time", "stopped at the time limit of " + number(timeLimit) + " ms of virtual time");
    }
    // Unlike the bounds above, this one and the write limit let the script run on. Either still
    // sets the bound's name if no other did, so the run gives 124 even when the script reached its
    // own end.
    if (memoryLimitReached) {
        bound("memory", "the script's memory reached the limit of " + number(bounds.memoryBytes) +
                            " bytes: its allocations failed from then on, as on a full machine "
                            "(--memory-limit changes it)");
    }
    if (sim::WriteLimitReached()) {
        bound("writes", "the script's writes reached the limit of " + number(bounds.writeBytes) +
                            " bytes: they failed from then on, as on a full disk "
                            "(--write-limit changes it)");
    }
    trace::End(ending);
    trace::Files(sim::SandboxChanges());
    if (request.keep) trace::Note("sandbox kept: " + sim::SandboxDir());

    // Answers are checked too: one left unused means the run went
    // otherwise than the scenario says.
    bool judged = plan.expectsAnything || !facts.answerErrors.empty() || !plan.boxes.empty() ||
                  !plan.inputs.empty() || !plan.fileDialogs.empty();
    // When judged, the verdict replaces the script's own code. A single --reply is enough for
    // that, as it puts an entry in `plan.boxes`; a scenario that only sets up windows is not
    // judged.
    bool failed = false;
    if (judged) {
        std::vector<scenario::Verdict> verdicts = scenario::Check(plan, facts);
        trace::Verdicts(verdicts);
        for (const scenario::Verdict& v : verdicts)
            failed = failed || !v.pass;
    }
    fflush(stdout);
    // From the strongest outcome down: a signal, a bound, the verdict, the script's code. A run
    // whose expectations all hold but which hit the write limit therefore gives 124, not 0.
    if (watchdog.Signal() != 0) return 128 + watchdog.Signal();
    if (!ending.bound.empty()) return kExitTimeLimit;
    if (judged) return failed ? kExitFailedExpectation : 0;
    return ending.simExitCode;
}

}  // namespace

namespace parvelsim {

// The order of the steps matters. What can fail without a sandbox comes first and leaves nothing
// to remove. Then the sandbox is opened and filled, the script is filed, the scenario is converted
// and arranged, and only then does the run start.
int RunParvelSim(const std::vector<std::string>& args) {
    Request request;
    int code = 0;
    // Also the way out for --help and --version, with code 0.
    if (!ParseCommandLine(args, &request, &code)) return code;
    std::string bytes;
    if (!ReadScript(request.scriptPath, &bytes, &code)) return code;

    scenario::Scenario plan;
    std::string error;
    if (!request.scenarioPath.empty()) {
        struct stat info;
        if (stat(request.scenarioPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
            return UsageError("cannot read the scenario " + request.scenarioPath);
        }
        if (!scenario::Load(request.scenarioPath, &plan, &error)) return UsageError(error);
    }
    // Done after loading, so that the shorthands add to the scenario's lists, and before the
    // sandbox is opened, so that a mistyped option leaves nothing behind.
    if (!ApplyShorthands(request.shorthands, &plan, &error)) return UsageError(error);

    sim::Reset();
    if (!sim::OpenSandbox(&error)) return UsageError(error);
    // Closes the sandbox on every return from here on, whether an error or the finished run. It is
    // declared only after OpenSandbox has succeeded. The report is complete by then, since
    // RunAndReport returns before the destructor runs.
    struct Cleanup {
        bool keep;
        ~Cleanup() { sim::CloseSandbox(keep); }
    } cleanup{request.keep};
    if (!PrepareDrives(request, &error)) return UsageError(error);

    // The script's place in the sandbox; a program made by parvelc keeps its
    // file there, so that its FileInstall files come out of it.
    std::string fileName =
        request.scriptPath == "-" ? std::string("stdin.aut") : FileNameOf(request.scriptPath);
    bool isProgram = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
    request.isProgram = isProgram;
    std::string copyPath = std::string(kScriptDir) + "\\" + fileName;
    // For tools/demo.aut the script is put at C:\script\demo.aut and the program's path is
    // C:\script\demo.exe, where this function puts no file. For a program both are the .exe path,
    // whatever extension it came with.
    std::string programPath = std::string(kScriptDir) + "\\" + WithoutExtension(fileName) + ".exe";
    if (isProgram) copyPath = programPath;
    // Must come before FileScript, which opens a program's archive at this place in the sandbox.
    if (!sim::PutSandboxFile(copyPath.c_str(), bytes)) {
        return UsageError("cannot place the script in the sandbox " + sim::SandboxDir());
    }
    sim::SetCurrentDir(kScriptDir);
    sim::SetProgramPath(programPath.c_str());
    std::string stored;
    if (!FileScript(request.scriptPath, bytes, programPath, request.traceOptions.codePage, &stored,
                    &error)) {
        return ScriptUnreadable(error);
    }
    // Must come before Arrange, so that the windows, files and answers it sets up are already in
    // the script's code page. The expectations in the same plan are checked after the run.
    ScenarioInCodePage(&plan, request.traceOptions.codePage);

    // One record for the whole run: Arrange gets it first, the trace is started with it,
    // RunAndReport adds the exit code and the error box, and Check judges the plan by it.
    scenario::RunFacts facts;
    if (!scenario::Arrange(plan, &facts, &error)) return UsageError(error);
    // The option wins over the scenario, which wins over the default.
    uint64_t timeLimit = request.timeLimit;
    if (!request.timeLimitGiven && plan.hasTimeLimit) timeLimit = plan.timeLimit;
    sim::SetTimeLimit(timeLimit);
    // Comes after the drives, the script and the scenario are in place, so that the list of
    // changes at the end is about the script's own work. A step that adds files to the sandbox
    // belongs above this line.
    sim::MarkSandboxStart();
    return RunAndReport(request, plan, timeLimit, stored, facts);
}

}  // namespace parvelsim
