// parvel-sim: runs a plain script file on the simulated desktop, on its
// virtual clock, from start-up to the exit code, and prints what the script
// did: each line with its virtual time, the keys it typed, the windows it
// touched and the boxes it showed.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/startup.h"
#include "package/script_store.h"
#include "platform/sim/sim.h"
#include "platform/ui.h"

namespace {

// Exit codes beyond the program's own (docs/exit-codes.md).
constexpr int kExitTimeLimit = 124;
constexpr int kExitUsage = 64;

bool quiet = false;
std::string pendingKeys;
uint64_t pendingKeysTime = 0;

void Print(uint64_t time, const char* kind, const std::string& text) {
    printf("%8llu ms  %-6s %s\n", static_cast<unsigned long long>(time), kind, text.c_str());
}

void FlushKeys() {
    if (pendingKeys.empty()) return;
    Print(pendingKeysTime, "keys", pendingKeys);
    pendingKeys.clear();
}

void OnTrace(const char* kind, const std::string& text) {
    if (quiet) return;
    if (strcmp(kind, "keys") == 0) {
        if (pendingKeys.empty()) pendingKeysTime = sim::Now();
        pendingKeys += (pendingKeys.empty() ? "" : " ") + text;
        return;
    }
    FlushKeys();
    Print(sim::Now(), kind, text);
}

int ReplyCode(const std::string& word) {
    static const char* const kWords[] = {"",      "ok",     "cancel", "abort",
                                         "retry", "ignore", "yes",    "no"};
    for (int i = 1; i <= 7; ++i) {
        if (strcasecmp(word.c_str(), kWords[i]) == 0) return i;
    }
    return 0;
}

int Usage(FILE* out) {
    fputs(
        "Usage: parvel-sim SCRIPT [options] [-- ARGUMENTS...]\n"
        "\n"
        "Runs SCRIPT on a simulated desktop with a virtual clock and prints each\n"
        "line run (with its virtual time), the keys typed, the windows touched and\n"
        "the boxes shown. Exits with the code the program would give (2 after an\n"
        "error box), 124 when the time limit stopped the run, 64 for a wrong\n"
        "command line.\n"
        "\n"
        "  --reply WORD        answer the next message box with ok, cancel, abort,\n"
        "                      retry, ignore, yes or no (repeatable, in order)\n"
        "  --window TITLE      a visible window of another program exists from the start\n"
        "  --window-at MS:TITLE  such a window appears at MS milliseconds\n"
        "  --active TITLE      like --window, and the window is the active one\n"
        "  --time-limit MS     stop after MS milliseconds of virtual time (default 3600000)\n"
        "  --quiet             print only the summary\n"
        "  -- ARGUMENTS        the script's command-line words (%1%, %2%, ...)\n",
        out);
    return out == stderr ? kExitUsage : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(stderr);
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) return Usage(stdout);
    const char* scriptPath = argv[1];
    sim::Reset();
    std::string commandLine;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "--") {
            for (++i; i < argc; ++i) {
                std::string word = argv[i];
                if (!commandLine.empty()) commandLine += ' ';
                commandLine += word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
            }
        } else if (option == "--quiet") {
            quiet = true;
        } else if (option == "--reply" && hasValue) {
            int code = ReplyCode(argv[++i]);
            if (code == 0) {
                fprintf(stderr,
                        "parvel-sim: unknown reply '%s'; use ok, cancel, abort, retry, "
                        "ignore, yes or no\n",
                        argv[i]);
                return kExitUsage;
            }
            sim::QueueBoxReply(code);
        } else if ((option == "--window" || option == "--active") && hasValue) {
            sim::Window w = sim::AddWindow("SimWindow", argv[++i]);
            if (option == "--active") sim::SetForeground(w);
        } else if (option == "--window-at" && hasValue) {
            std::string spec = argv[++i];
            size_t colon = spec.find(':');
            if (colon == std::string::npos) {
                fprintf(stderr, "parvel-sim: --window-at takes MS:TITLE\n");
                return kExitUsage;
            }
            std::string title = spec.substr(colon + 1);
            sim::At(strtoull(spec.c_str(), nullptr, 10),
                    [title] { sim::AddWindow("SimWindow", title.c_str()); });
        } else if (option == "--program" && hasValue) {
            std::string spec = argv[++i];
            size_t equals = spec.find('=');
            std::string name = spec.substr(0, equals);
            for (char& c : name)
                c = char(tolower(static_cast<unsigned char>(c)));
            std::string title = equals == std::string::npos ? "" : spec.substr(equals + 1);
            sim::AddProgram(name.c_str(), 0, UINT64_MAX / 2,
                            title.empty() ? nullptr : title.c_str());
        } else if (option == "--time-limit" && hasValue) {
            sim::SetTimeLimit(strtoull(argv[++i], nullptr, 10));
        } else {
            fprintf(stderr, "parvel-sim: unknown option '%s' (see parvel-sim --help)\n", argv[i]);
            return kExitUsage;
        }
    }

    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        // As the program itself when it cannot load its script.
        fprintf(stderr, "parvel-sim: cannot read the script '%s'\n", scriptPath);
        return kExitFailure;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    scriptStore.FileLines(script.data(), uint32_t(script.size()));

    // The program's path as the script sees it: the script's own, made an .exe.
    std::string program = scriptPath;
    size_t dot = program.rfind('.');
    size_t slash = program.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        program.erase(dot);
    }
    program += ".exe";
    if (program[0] == '/') program = "Z:" + program;
    for (char& c : program) {
        if (c == '/') c = '\\';
    }
    sim::SetProgramPath(program.c_str());

    sim::SetTraceSink(OnTrace);
    auto started = std::chrono::steady_clock::now();
    int code = ProgramMainWithLoadedScript(commandLine.c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    FlushKeys();
    if (sim::TimeLimitReached()) {
        printf("stopped by the time limit after %llu ms of virtual time (%.3f s real)\n",
               static_cast<unsigned long long>(sim::Now()), seconds);
        return kExitTimeLimit;
    }
    printf("exit code %d after %llu ms of virtual time (%.3f s real)\n", code,
           static_cast<unsigned long long>(sim::Now()), seconds);
    return code;
}
