// Dispatch: one script line to the execution of one command. The command
// word is looked up in the table, the parameter count checked, and the
// command handed to its handler through the handler table made from the
// command list. The settings commands' handlers are here too.
#include <stdlib.h>
#include <string.h>

#include "input/key_sender.h"
#include "interp/dispatch.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "lang/text.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "resources/resource_ids.h"

// Whether at least `minimum` parameters follow `start`.
bool CheckParamCount(const char* line, int32_t start, int32_t minimum) {
    if (minimum <= 0) return true;
    if (minimum == 1) {
        // A non-empty rest: something other than blanks once escapes are
        // resolved. An escaped blank (or \t) is still a blank and trimmed; a
        // backslash that ends the line resolves to nothing.
        for (const char* p = line + (start < 0 ? 0 : start); *p; ++p) {
            if (*p == ' ' || *p == '\t') continue;
            if (*p != '\\') return true;
            char next = p[1];
            if (next == '\0') return false;
            if (next != ' ' && next != '\t' && next != 't') return true;
            ++p;
        }
        return false;
    }
    // n - 1 unescaped commas must follow.
    int32_t needed = minimum - 1;
    bool escaped = false;
    for (const char* p = line + (start < 0 ? 0 : start); *p; ++p) {
        if (escaped) {
            escaped = false;
        } else if (*p == '\\') {
            escaped = true;
        } else if (*p == ',' && --needed == 0) {
            return true;
        }
    }
    return false;
}

// A memo: 0 nothing known yet, -1 a label line, -2 the "{" of a line that
// opens a block, else the command's id + 1 and the position after its word
// (shifted by 8 bits); the line passed the parameter check.
constexpr int32_t kLabelMemo = -1;
constexpr int32_t kBlockStartMemo = -2;
// The note for the command that an If-command on a memo'd line runs.
int32_t* innerMemo = nullptr;

void Interpreter::Dispatch(char* line, int32_t& pos, int32_t* memo) {
    char rest[kScratchSize];
    int32_t id;
    const bool top = memo != nullptr;
    if (!top) memo = innerMemo;
    innerMemo = nullptr;
    if (memo != nullptr && *memo != 0) {
        if (*memo == kLabelMemo) return;
        if (*memo == kBlockStartMemo) {
            platform::NoteBranch(LineNumber, true);
            return;
        }
        id = (*memo & 0xFF) - 1;
        pos = *memo >> 8;
    } else {
        ArgSplitter(',', line, rest, pos);
        id = FindCommand(rest);
        if (id < 0) {
            // An If-command's "{" on a line the block map knows to open a
            // block: its condition holds, and the lines below run.
            if (BlockSkip != 0 && dispatchDepth_ > 0 && rest[0] == '{' && rest[1] == '\0') {
                if (memo != nullptr) *memo = kBlockStartMemo;
                platform::NoteBranch(LineNumber, true);
                return;
            }
            if (!IsLabel(rest)) {
                ReportError(IDS_UNKNOWN_COMMAND);
            } else if (memo != nullptr) {
                *memo = kLabelMemo;
            }
            return;
        }
        if (!CheckParamCount(line, pos, kCommandTable[id].minParams)) {
            ReportError(IDS_WRONG_PARAM_COUNT);
            return;
        }
        if (memo != nullptr) *memo = (pos << 8) | (id + 1);
    }
    // The remainder of the line is what the commands of at most one
    // parameter read; the handlers of the others take every argument from
    // `pos` themselves and use `rest` only as scratch space.
    if (kCommandTable[id].minParams <= 1) {
        int32_t restPos = pos;
        ArgSplitter(kRestOfLine, line, rest, restPos);
    } else {
        rest[0] = '\0';
    }

    // If-commands come back here for the command on their line; each level
    // costs two scratch buffers of stack, so the depth is bounded.
    if (dispatchDepth_ >= kMaxDispatchDepth) {
        ReportError(IDS_NESTED_TOO_DEEP);
        return;
    }
    ++dispatchDepth_;
    if (top) innerMemo = memo + 1;
    RunCommand(line, rest, pos, id);
    innerMemo = nullptr;
    --dispatchDepth_;
}

void Interpreter::RunIf(bool holds, char* line, int32_t& pos) {
    if (holds) {
        Dispatch(line, pos);
    } else if (BlockSkip != 0) {
        CurrentLine = BlockSkip;
        BlockSkip = 0;  // one line skips its block once
        platform::NoteBranch(LineNumber, false);
    }
}

// The handler table: the handler of every row of the command list, in
// table order.
namespace {
using Handler = void (Interpreter::*)(char* line, char* rest, int32_t& pos, int32_t id);
const Handler kHandlers[kCommandCount] = {
#define PARVEL_COMMAND_HANDLER(command, name, minParams, handler) &Interpreter::handler,
    PARVEL_COMMANDS(PARVEL_COMMAND_HANDLER)
#undef PARVEL_COMMAND_HANDLER
};
}  // namespace

void Interpreter::RunCommand(char* line, char* rest, int32_t& pos, int32_t id) {
    const Handler handler = kHandlers[id];
    (this->*handler)(line, rest, pos, id);
}

// The commands that only change a setting or make one platform call.

void Interpreter::CmdDoNothing(char*, char*, int32_t&, int32_t) {}

void Interpreter::CmdSetKeyDelay(char*, char* rest, int32_t&, int32_t) {
    keySender.KeyDelay = DecimalValue(rest);
}

void Interpreter::CmdSleep(char*, char* rest, int32_t&, int32_t) {
    AddToInterval(DecimalValue(rest));
}

void Interpreter::CmdSetTitleMatchMode(char*, char* rest, int32_t&, int32_t) {
    TitleMatchMode = DecimalValue(rest);
}

void Interpreter::CmdHideParvelWin(char*, char* rest, int32_t&, int32_t) {
    // The host takes the icon down (and hides the main window) or puts it
    // up once the line has run.
    TrayHidden = IsOn(rest);
    programRecord.Tray = TrayHidden ? TrayRequest::Hide : TrayRequest::Show;
}

void Interpreter::CmdDetectHiddenText(char*, char* rest, int32_t&, int32_t) {
    DetectHiddenText = IsOn(rest);
}

void Interpreter::CmdWinGetActiveTitle(char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    static char title[kTextSize];
    title[0] = '\0';
    platform::Window foreground = platform::GetForegroundWin();
    if (foreground != nullptr) platform::GetWindowTitle(foreground, title, kMaxText);
    SetVariable(rest, title);
}

void Interpreter::CmdExit(char*, char* rest, int32_t&, int32_t) {
    ExecState = Exec::Stopped;
    if (rest[0] != '\0') programRecord.ExitCode = DecimalValue(rest);
}

// WinMinimizeAll and WinMinimizeAllUndo.
void Interpreter::CmdWinMinimizeAll(char*, char*, int32_t&, int32_t id) {
    platform::Window taskbar = platform::FindTopWindow("Shell_TrayWnd", nullptr);
    uintptr_t code = id == Cmd::WINMINIMIZEALL ? 419 : 416;
    if (taskbar != nullptr) platform::PostWindowMessage(taskbar, platform::kMsgCommand, code, 0);
    AddToInterval(WinDelay);
}

void Interpreter::CmdBreak(char*, char* rest, int32_t&, int32_t) { BreakEnabled = IsOn(rest); }

void Interpreter::CmdSetWinDelay(char*, char* rest, int32_t&, int32_t) {
    WinDelay = DecimalValue(rest);
}

void Interpreter::CmdSplashTextOff(char*, char*, int32_t&, int32_t) {
    if (programRecord.SplashWindow != nullptr) {
        platform::ShowWindowAs(programRecord.SplashWindow, platform::kShowHide);
    }
}

void Interpreter::CmdAdlibOn(char*, char*, int32_t&, int32_t) { AdlibEnabled = true; }

void Interpreter::CmdAdlibOff(char*, char*, int32_t&, int32_t) { AdlibEnabled = false; }

void Interpreter::CmdStringCaseSense(char*, char* rest, int32_t&, int32_t) {
    StringCaseSense = IsOn(rest);
}

void Interpreter::CmdSetBatchLines(char*, char* rest, int32_t&, int32_t) {
    int32_t lines = DecimalValue(rest);
    BatchLines = lines < 1 ? 1 : (lines > 32767 ? 32767 : lines);
    AddToInterval(1);
}

void Interpreter::CmdSetStoreCapslockMode(char*, char* rest, int32_t&, int32_t) {
    keySender.StoreCapslockMode = IsOn(rest);
}

void Interpreter::CmdSetCapslockState(char*, char* rest, int32_t&, int32_t) {
    keySender.SetCapsLockToggle(IsOn(rest));
}

void Interpreter::CmdHideParvelDebug(char*, char* rest, int32_t&, int32_t) {
    DebugHidden = IsOn(rest);
}
