// The commands that find, await and end processes by name or id
// (ProcessExist, ProcessWait, ProcessWaitClose, ProcessClose), and the wait
// for text on the clipboard (ClipWait). The waits are polled on every tick,
// as the window waits are; a time-out sets ERRORLEVEL to 1.
#include <stdint.h>
#include <string.h>

#include "commands/process_commands.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "platform/clipboard.h"
#include "platform/process.h"

namespace {

// How long ProcessClose waits for the windows it asked to close, as WinKill does.
constexpr uint32_t kProcessCloseWaitMs = 2000;
// ClipWait's time-out when none is given.
constexpr int32_t kClipWaitDefaultMs = 1000;

// What a process wait looks for, kept while it waits.
char waitedProcess[kScratchSize];

// `name` and `listed` name the same program: compared without regard to
// case, each with or without ".exe".
bool SameProgramName(const char* name, const char* listed) {
    auto stem = [](const char* text) {
        size_t length = strlen(text);
        if (length > 4 && EqualsNoCase(text + length - 4, ".exe")) length -= 4;
        return length;
    };
    size_t a = stem(name), b = stem(listed);
    if (a != b) return false;
    for (size_t i = 0; i < a; ++i) {
        if (FoldCase(name[i]) != FoldCase(listed[i])) return false;
    }
    return true;
}

// A text of digits only names a process by its id.
bool IsProcessId(const char* text, uint32_t* id) {
    if (text[0] == '\0') return false;
    uint64_t value = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return false;
        value = value * 10 + uint64_t(*at - '0');
        if (value > UINT32_MAX) return false;
    }
    *id = uint32_t(value);
    return true;
}

struct Search {
    const char* name;
    uint32_t id;  // wanted, when the name is a number
    bool byId;
    uint32_t found;
};

bool VisitProcess(uint32_t id, const char* programName, void* context) {
    Search* search = static_cast<Search*>(context);
    bool match = search->byId ? id == search->id : SameProgramName(search->name, programName);
    if (match) search->found = id;
    return !match;
}

// The id of the first running process that `nameOrId` names, or 0.
uint32_t FindProcess(const char* nameOrId) {
    Search search = {nameOrId, 0, false, 0};
    search.byId = IsProcessId(nameOrId, &search.id);
    if (nameOrId[0] == '\0' || (search.byId && search.id == 0)) return 0;
    platform::EnumerateProcesses(VisitProcess, &search);
    return search.found;
}

bool KeepWaitingUnlessEnded() { return !keySender.LookForEndRequest(); }

// Has the host arm its wait timer with a time-out of `ms` (none when 0 or less).
void ArmTimeout(int32_t ms) {
    if (ms > 0) programRecord.WaitTimer = ms;
}

}  // namespace

void CmdProcessExist(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(int32_t(FindProcess(rest)));
}

// ProcessWait, name [, seconds] and ProcessWaitClose, name-or-id [, seconds]
void CmdProcessWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    in.WaitTimedOut = false;
    waitedProcess[0] = rest[0] = '\0';
    if (!ArgSplitter(',', line, waitedProcess, pos)) {
        ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    }
    ArmTimeout(SaturatingMultiply(DecimalValue(rest), 1000));
    in.ExecState = id;
    in.AddToInterval(1);
}

void ProcessWaitTick(Interpreter& in, int32_t kind) {
    if (in.WaitTimedOut) {
        ErrorLevel(1);
        in.ExecState = Exec::Running;
        return;
    }
    bool running = FindProcess(waitedProcess) != 0;
    if (running != (kind == Exec::ProcessWait)) return;
    ErrorLevel(0);
    in.ExecState = Exec::Running;
    programRecord.WaitTimer = kStopWaitTimer;  // the host stops it
}

void CmdProcessClose(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    uint32_t id = FindProcess(rest);
    // As the window commands do, it pauses only when it acted.
    if (id == 0 || id == platform::OwnProcessId()) {
        ErrorLevel(0);
        return;
    }
    bool ended = platform::EndProcess(id, kProcessCloseWaitMs, KeepWaitingUnlessEnded);
    ErrorLevel(ended ? int32_t(id) : 0);
    in.AddToInterval(in.WinDelay);
}

// ClipWait [, seconds]
void CmdClipWait(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.WaitTimedOut = false;
    int32_t ms = SaturatingMultiply(DecimalValue(rest), 1000);
    ArmTimeout(ms > 0 ? ms : kClipWaitDefaultMs);
    in.ExecState = Exec::ClipWait;
    in.AddToInterval(1);
}

void ClipWaitTick(Interpreter& in) {
    if (in.WaitTimedOut) {
        ErrorLevel(1);
        in.ExecState = Exec::Running;
        return;
    }
    if (!platform::ClipboardHasText()) return;
    // One character is enough to tell: the text itself is the script's to read.
    char first[2];
    if (platform::ReadClipboardText(programRecord.MainWindow, first, 1) !=
            platform::ClipboardRead::Text ||
        first[0] == '\0') {
        return;
    }
    ErrorLevel(0);
    in.ExecState = Exec::Running;
    programRecord.WaitTimer = kStopWaitTimer;
}
