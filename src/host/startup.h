// Program entry and exit, shared by the Windows runtime and the sim runner:
// the version record, the command-line words, the reserved variables.
#pragma once

#include <stdint.h>

// The platform's version record and the six flags the program reads. The
// process exit code is the ProgramRecord's (interp/program_record.h).
struct OsVersionInfo {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformId;
    bool isNT;
    bool is95Family;
    bool isXP;
    bool is2000;
    bool is95;
    bool is98;

    // Asks the platform, and notes the family in the ProgramRecord.
    void Fill();
};
extern OsVersionInfo osVersionInfo;

// The words of the command line. The list has 256 slots; words past the
// 256th are not taken (see "Start-up" in docs/decisions.md).
constexpr int kMaxCommandLineWords = 256;
constexpr int kMaxWordLength = 1024;
static_assert(kMaxWordLength + 1 == 1025, "a word's buffer, as NextWord says");

class CommandLineWords {
  public:
    CommandLineWords();
    ~CommandLineWords();
    CommandLineWords(const CommandLineWords&) = delete;
    CommandLineWords& operator=(const CommandLineWords&) = delete;

    // Empties the list and fills it from `text` (spaces split, double quotes group).
    void SplitCommandLine(const char* text);
    // Copies the next word into `out` (1,025 bytes); false at the end.
    bool NextWord(char* out);
    void Clear();
    int32_t Count() const { return count_; }

  private:
    void Add(const char* word, int32_t length);
    int32_t count_;
    int32_t readPosition_;
    char* slots_[kMaxCommandLineWords];
};
extern CommandLineWords commandLineWords;

// Runs the whole program on the command line (without the program's own
// name) and returns the exit code.
int ProgramMain(const char* commandLine);
// The same for a script already filed in the scriptStore (the sim runner).
int ProgramMainWithLoadedScript(const char* commandLine);

// The parts of the program that come between loading and the message loop,
// for the sim runner and the tests: sets the reserved variables from the
// program path and the current directory.
void SetReservedVariables(const char* programPath);
// A script whose blocks do not pair is refused before it runs: shows the
// error box that names the first line at fault (as a line's error does)
// and sets the failure exit code. True when it did.
bool RefuseUnpairedBlocks();
// Seeds the process-wide generator from the clock.
void SeedRandom();
