// Program entry and exit: the version record, the foreground lock relaxed
// for the run, the command line as variables, loading the script, the
// reserved variables, the windows and the message loop.
#include "host/startup.h"

#include <stdlib.h>
#include <string.h>

#include "host/host_window.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "package/script_archive.h"
#include "package/script_store.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/own_windows.h"
#include "platform/system.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "resources/resource_ids.h"

// Runs the program from command line to exit code. RunProgram sets up the version record, the
// foreground lock and the word list, lets RunHost do the work, and then undoes the lock and the
// list however RunHost ended. RunHost turns the words into variables, loads the script, sets the
// reserved variables and stays in the message loop until the main window is gone. Failures are
// passed on through programRecord.ExitCode, not through return values.
OsVersionInfo osVersionInfo;
CommandLineWords commandLineWords;

namespace {

// Shows the start-up error box (caption `titleId`, text `messageId`), shown
// before any window exists.
void ShowLoadError(int titleId, int messageId, platform::Window owner) {
    char caption[256];
    char text[256];
    platform::LoadResourceString(titleId, caption, sizeof caption);
    platform::LoadResourceString(messageId, text, sizeof text);
    if (owner != nullptr) platform::ShowWindowAs(owner, platform::kShowShow);
    platform::ShowMessageBox(
        owner, text, caption,
        platform::kBoxSetForeground | platform::kBoxSystemModal | platform::kBoxIconError);
}

// With both flags false the timeout was left alone, and RestoreForegroundLock does nothing.
struct SavedSystemParameters {
    bool ntFive;
    bool ninetyEightOrLater;
    uint32_t foregroundLockTimeout;
} savedSystemParameters;

void RelaxForegroundLock() {
    platform::OsVersion v;
    // Cleared first, so that a failed version query cannot leave flags from an earlier run.
    savedSystemParameters = {false, false, 0};
    if (!platform::GetOsVersion(&v)) return;
    // Platform 2 with version 5.1 sets ntFive and 4.0 changes nothing; on another platform a minor
    // version of 10 qualifies and 0 does not.
    if (v.platformId == 2 && v.major >= 5) {
        savedSystemParameters.ntFive = true;
    } else if (v.platformId != 2 && v.minor >= 10) {
        savedSystemParameters.ninetyEightOrLater = true;
    } else {
        return;
    }
    // The old value must be read before the next line sets the timeout to 0, or there would be
    // nothing to restore.
    platform::GetForegroundLockTimeout(&savedSystemParameters.foregroundLockTimeout);
    platform::SetForegroundLockTimeout(0);
}

void RestoreForegroundLock() {
    if (savedSystemParameters.ntFive || savedSystemParameters.ninetyEightOrLater) {
        platform::SetForegroundLockTimeout(savedSystemParameters.foregroundLockTimeout);
    }
}

// Running the host: variables, script, windows, message loop. The sim
// runner files the script itself (`scriptLoaded`).
void RunHost(bool scriptLoaded) {
    hostWindow.TrayIconShown = false;
    hostWindow.CloseRequested = false;
    hostWindow.ShownText[0] = '\0';

    platform::GetProgramPath(hostWindow.ProgramPath, sizeof hostWindow.ProgramPath);
    static char word[kMaxWordLength + 1];
    int32_t taken = 0;
    while (commandLineWords.NextWord(word)) {
        char name[12];
        FormatDecimal(++taken, name);
        SetVariable(name, word);
    }
    char count[12];
    FormatDecimal(taken, count);
    SetVariable("0", count);

    if (!scriptLoaded && scriptStore.LoadScript(hostWindow.ProgramPath) != LoadResult::Loaded) {
        // Every reason is one message to the user: the program cannot run.
        ShowLoadError(IDS_ERROR_CAPTION, IDS_CANNOT_OPEN_SCRIPT, programRecord.MainWindow);
        programRecord.ExitCode = kExitFailure;
        return;
    }
    if (RefuseUnpairedBlocks()) {
        scriptStore.ClearStore();
        return;
    }
    SetReservedVariables(hostWindow.ProgramPath);
    SeedRandom();
    // Without its main window the program would wait for messages for ever.
    if (hostWindow.CreateWindows()) {
        platform::RunMessageLoop();
        if (interpreter.StoppedByError) programRecord.ExitCode = kExitFailure;
        keySender.ReleaseUserInput();
    } else {
        ShowLoadError(IDS_ERROR_CAPTION, IDS_CREATE_FAILED, nullptr);
        programRecord.ExitCode = kExitFailure;
    }
    scriptStore.ClearStore();
}

}  // namespace

namespace {

// The load error of each way a script's blocks can fail to pair.
int BlockMessage(BlockError error) {
    switch (error) {
        case BlockError::UnpairedOpen: return IDS_BLOCK_OPEN_UNPAIRED;
        case BlockError::ElseWithoutIf: return IDS_ELSE_WITHOUT_IF;
        case BlockError::BadElse: return IDS_BAD_ELSE;
        case BlockError::TextAfterClose: return IDS_TEXT_AFTER_BLOCK_END;
        case BlockError::LoneOpen: return IDS_BLOCK_WITHOUT_IF;
        default: return IDS_BLOCK_CLOSE_UNPAIRED;
    }
}

}  // namespace

bool RefuseUnpairedBlocks() {
    BlockError error = BlockError::None;
    int32_t fault = scriptStore.BlockFault(&error);
    if (fault == 0) return false;
    // The error box of a line that stops the script, before any line runs.
    Interpreter& in = interpreter;
    scriptStore.GetLine(fault, in.LineText, &in.LineNumber);
    in.ReportError(BlockMessage(error));
    programRecord.ExitCode = kExitFailure;
    return true;
}

void OsVersionInfo::Fill() {
    platform::OsVersion v;
    if (!platform::GetOsVersion(&v)) v = platform::OsVersion();
    major = v.major;
    minor = v.minor;
    build = v.build;
    platformId = v.platformId;
    isNT = platformId == 2;
    is95Family = !isNT;
    // Version 5.1 sets isXP and 5.0 sets is2000.
    isXP = isNT && major == 5 && minor != 0;
    is2000 = isNT && major == 5 && minor == 0;
    is95 = is95Family && minor == 0;
    is98 = is95Family && minor == 10;
    programRecord.Os = isNT ? OsFamily::NT : OsFamily::Windows95;
}

CommandLineWords::CommandLineWords() : count_(0), readPosition_(0) {
    // Clear frees every slot, used or not, so each must be null before its first call.
    for (char*& slot : slots_)
        slot = nullptr;
}

CommandLineWords::~CommandLineWords() { Clear(); }

void CommandLineWords::Clear() {
    for (char*& slot : slots_) {
        free(slot);
        // Nulling the slot lets Clear run again without freeing a block twice, as the destructor
        // does after RunProgram.
        slot = nullptr;
    }
    count_ = 0;
    readPosition_ = 0;
}

// The word needs no end byte, which is added to the copy here. A word that finds the list full or
// no memory is dropped without a report.
void CommandLineWords::Add(const char* word, int32_t length) {
    if (count_ >= kMaxCommandLineWords) return;
    char* copy = static_cast<char*>(platform::AllocateBlock(size_t(length) + 1));
    if (copy == nullptr) return;
    memcpy(copy, word, size_t(length));
    copy[length] = '\0';
    slots_[count_++] = copy;
}

void CommandLineWords::SplitCommandLine(const char* text) {
    Clear();
    const char* p = text;
    while (*p == ' ')
        ++p;
    if (*p == '\0') return;
    char buffer[kMaxWordLength + 1];
    int32_t length = 0;
    bool inQuotes = false;
    char previous = '\0';
    for (; *p != '\0'; ++p) {
        // Each pass stores at most one character, so this check keeps length within 1,024. The
        // word collected so far is still added behind the loop.
        if (length >= kMaxWordLength) break;  // the rest of the line is ignored
        char c = *p;
        if (c == ' ' && !inQuotes) {
            Add(buffer, length);
            length = 0;
            // Stops on the last space of a run, and the loop's own step moves to the next word, so
            // several spaces make no empty words.
            while (p[1] == ' ')
                ++p;
        } else if (c == '"') {
            // A quote that closes a group opened by the character just before it also stores a
            // quote: "a""" gives a". Quotes otherwise just switch the grouping, even in the middle
            // of a word.
            if (inQuotes && previous == '"') buffer[length++] = '"';
            inQuotes = !inQuotes;
        } else {
            buffer[length++] = c;
        }
        previous = c;
    }
    // The last word has no space behind it to end it. A lone quote at the end leaves length 0 and
    // adds nothing.
    if (length > 0) Add(buffer, length);
}

// The position moves forward until Clear resets it, so the words can be read once per split. At
// the end the output is an empty string.
bool CommandLineWords::NextWord(char* out) {
    out[0] = '\0';
    if (readPosition_ >= count_ || slots_[readPosition_] == nullptr) return false;
    CopyText(out, kMaxWordLength + 1, slots_[readPosition_]);
    ++readPosition_;
    return true;
}

// Needs osVersionInfo filled beforehand. When the full path cannot be had, the three script
// variables and ProgramName are left as they were.
void SetReservedVariables(const char* programPath) {
    char full[261];
    char* fileName = nullptr;
    if (platform::GetFullPath(programPath, full, sizeof full, &fileName) > 0) {
        SetVariable("A_SCRIPTFULLPATH", full);
        CopyText(hostWindow.ProgramName, fileName);
        SetVariable("A_SCRIPTNAME", fileName);
        *fileName = '\0';  // what is left is the directory with its separator
        SetVariable("A_SCRIPTDIR", full);
    }
    char current[261];
    if (platform::GetCurrentDir(current, sizeof current) > 0) {
        SetVariable("A_WORKINGDIR", current);
    }
    const OsVersionInfo& v = osVersionInfo;
    SetVariable("A_OSTYPE", v.isNT ? "WIN32_NT" : "WIN32_WINDOWS");
    const char* version;
    if (v.isNT) {
        version = v.isXP ? "WIN_XP" : (v.is2000 ? "WIN_2000" : "WIN_NT4");
    } else {
        version = v.is95 ? "WIN_95" : (v.is98 ? "WIN_98" : "WIN_ME");
    }
    SetVariable("A_OSVERSION", version);
}

void SeedRandom() {
    platform::LocalTime now = platform::ReadLocalTime();
    // The product is taken in 32 unsigned bits and wraps on overflow.
    SeedGenerator(uint32_t(now.unixSeconds) * uint32_t(now.millisecond));
}

static int RunProgram(const char* commandLine, bool scriptLoaded) {
    // Reset first, because later steps write the code on failure but not on success.
    programRecord.ExitCode = 0;
    osVersionInfo.Fill();
    RelaxForegroundLock();
    keySender.Reset();
    commandLineWords.SplitCommandLine(commandLine);
    RunHost(scriptLoaded);
    commandLineWords.Clear();
    RestoreForegroundLock();
    return programRecord.ExitCode;
}

int ProgramMain(const char* commandLine) { return RunProgram(commandLine, false); }

int ProgramMainWithLoadedScript(const char* commandLine) { return RunProgram(commandLine, true); }
