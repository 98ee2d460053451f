// The step engine. Ticks never overlap: the timer is stopped when its
// expiry arrives and armed again only at the end of the tick.
#include "host/step_engine.h"

#include <string.h>

#include "commands/process_commands.h"
#include "host/host_window.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "package/script_store.h"
#include "platform/own_windows.h"
#include "platform/timing.h"
#include "resources/resource_ids.h"
#include "window/control_commands.h"
#include "window/window_commands.h"
#include "window/window_finder.h"

namespace {

// What the adlib step saves at the start of a scan and puts back one tick
// after a fired adlib command.
struct AdlibSave {
    char TitlePattern[kTextSize];
    char TextPattern[kTextSize];
    char DebugText[kTextSize];
    int32_t ExecState;
    bool StoppedByError;
    bool WaitTimedOut;
    int32_t CurrentLine;
};
AdlibSave adlibSave;

// The edit field shows only the last line of each tick, so the debug text
// is built once, at the end of the tick, from what RunLine noted.
struct DebugNote {
    bool pending;  // a line ran in this tick
    bool hidden;   // DebugHidden as it was when the line ran
};
DebugNote debugNote;

void BuildDebugText() {
    Interpreter& in = interpreter;
    debugNote.pending = false;
    if (debugNote.hidden) {
        CopyText(in.DebugText, "Executing script...");
        return;
    }
    // "Line: ", the number, "\r\n\r\n" and the line, cut at 16,384 characters.
    char head[32] = "Line: ";
    size_t used = 6 + size_t(FormatDecimal(in.LineNumber, head + 6));
    memcpy(head + used, "\r\n\r\n", 5);
    used += 4;
    memcpy(in.DebugText, head, used);
    size_t lineLength = strnlen(in.LineText, kMaxText);
    if (lineLength > size_t(kMaxText) - used) lineLength = size_t(kMaxText) - used;
    memcpy(in.DebugText + used, in.LineText, lineLength);
    in.DebugText[used + lineLength] = '\0';
}

}  // namespace

void OnTimer(platform::Window mainWindow, platform::Window editWindow, uint32_t timerId) {
    if (timerId == kWaitTimer) {
        interpreter.WaitTimedOut = true;
        return;
    }
    // An end request taken during the tick (a Send's, a wait's) ends the
    // program as it would have between ticks.
    bool running = Tick();
    // What a wait's tick or a fired adlib line asked, before anything else.
    hostWindow.CarryOutRequests();
    if (running && !keySender.EndRequested) {
        CopyText(hostWindow.ShownText, interpreter.DebugText);
        if (editWindow != nullptr) platform::SetWindowTitle(editWindow, hostWindow.ShownText);
        // An interval below 0 (a negative Sleep) makes the next tick come at once.
        platform::ArmTimer(mainWindow, kStepTimer, interpreter.NextInterval);
    } else {
        hostWindow.CloseRequested = true;
        platform::SendWindowMessage(mainWindow, platform::kMsgClose, 0, 0);
    }
}

bool Tick() {
    Interpreter& in = interpreter;
    in.NextInterval = kBaseInterval;
    if (in.Paused) return true;
    if (in.AdlibEnabled && CheckAdlib()) return true;
    switch (in.ExecState) {
        case Exec::Running:
            for (int32_t run = 0; run < in.BatchLines && in.NextInterval == kBaseInterval &&
                                  in.ExecState != Exec::Stopped && !keySender.EndRequested;
                 ++run) {
                RunLine();
            }
            // The line shown is the last one run; no handler changes the
            // line text or the line number it ran with.
            if (debugNote.pending) BuildDebugText();
            break;
        case Exec::WinWait:
        case Exec::WinWaitActive:
        case Exec::WinWaitClose:
        case Exec::WinWaitNotActive: WaitTick(in, in.ExecState); break;
        case Exec::RunWait: RunWaitTick(in); break;
        case Exec::ProcessWait:
        case Exec::ProcessWaitClose: ProcessWaitTick(in, in.ExecState); break;
        case Exec::ClipWait: ClipWaitTick(in); break;
        case Exec::ControlWait: ControlWaitTick(in); break;
        default: break;
    }
    return in.ExecState != Exec::Stopped;
}

void RunLine() {
    Interpreter& in = interpreter;
    int32_t pos = 0;
    LineFacts facts;
    // A failed condition sends the script into an Else line as the
    // negated index of that line: the line then runs from its branch.
    const bool entering = in.CurrentLine < 0;
    const int32_t index = entering ? -in.CurrentLine : in.CurrentLine;
    if (!scriptStore.GetLine(index, in.LineText, &in.LineNumber, &facts)) {
        in.ExecState = Exec::Stopped;  // the end of the script
        return;
    }
    in.CurrentLine = index + 1;
    in.BlockSkip = facts.block.skip;
    // A "}" or Else line is shown like any other and costs its line.
    const bool braceLine = facts.block.kind >= BlockKind::Close;
    if (braceLine && (!entering || !facts.block.branchIf)) {
        debugNote.pending = true;
        debugNote.hidden = in.DebugHidden;
        platform::NoteLineRun(in.LineNumber, in.LineText);
        if (entering) {
            platform::NoteBranch(in.LineNumber, true);  // the Else block runs
        } else if (facts.block.exit != 0) {
            in.CurrentLine = facts.block.exit;  // the branch above ends: past the Else
        }
        return;
    }
    if (braceLine) pos = facts.block.branchAt;  // an Else's If-command decides
    if (facts.hasPercent && !ExpandVariables(in.LineText)) {
        in.ReportError(IDS_BAD_VARIABLES);
        return;
    }
    debugNote.pending = true;
    debugNote.hidden = in.DebugHidden;
    platform::NoteLineRun(in.LineNumber, in.LineText);
    // A line without references runs the same text every time.
    in.Dispatch(in.LineText, pos, facts.hasPercent ? nullptr : facts.memo);
    // What the line asked of the host is done before the next line runs.
    if (programRecord.HasRequests()) hostWindow.CarryOutRequests();
}

bool CheckAdlib() {
    Interpreter& in = interpreter;
    if (!in.AdlibEnabled && !in.InAdlib) return false;
    if (in.InAdlib) {
        // A Gosub from the adlib line runs its subroutine first.
        if (in.CurrentLine != adlibSave.CurrentLine) return false;
        in.InAdlib = false;
        CopyText(in.TitlePattern, adlibSave.TitlePattern);
        CopyText(in.TextPattern, adlibSave.TextPattern);
        CopyText(in.DebugText, adlibSave.DebugText);
        in.ExecState = adlibSave.ExecState;
        in.StoppedByError = adlibSave.StoppedByError;
        in.WaitTimedOut = adlibSave.WaitTimedOut;
        in.AddToInterval(kAdlibPause);
        return true;
    }
    // Without adlib lines, saving and restoring the patterns changes nothing.
    if (scriptStore.AdlibCount() == 0) return false;

    CopyText(adlibSave.TitlePattern, in.TitlePattern);
    CopyText(adlibSave.TextPattern, in.TextPattern);
    CopyText(adlibSave.DebugText, in.DebugText);
    adlibSave.ExecState = in.ExecState;
    adlibSave.StoppedByError = in.StoppedByError;
    adlibSave.WaitTimedOut = in.WaitTimedOut;
    adlibSave.CurrentLine = in.CurrentLine;

    for (int32_t i = 1; scriptStore.GetAdlibLine(i, in.LineText, &in.LineNumber); ++i) {
        if (!ExpandVariables(in.LineText)) {
            in.ReportError(IDS_BAD_VARIABLES);
            return false;
        }
        int32_t pos = 0;
        if (!TakeAdlibWindowArgs(in, in.LineText, pos)) {
            in.ReportError(IDS_WRONG_PARAM_COUNT);
            return false;
        }
        if (TargetWindowActive(in)) {
            if (!keySender.PauseUnlessEnded(in.WinDelay)) return true;
            in.ExecState = Exec::Running;
            in.InAdlib = true;
            in.BlockSkip = 0;  // an adlib line opens no block
            platform::NoteLineRun(in.LineNumber, in.LineText);
            in.Dispatch(in.LineText, pos);
            return true;
        }
    }
    CopyText(in.TitlePattern, adlibSave.TitlePattern);
    CopyText(in.TextPattern, adlibSave.TextPattern);
    return false;
}
