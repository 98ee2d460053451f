// The Interpreter: all execution state and settings of the running script,
// and its own operations (dispatch, error reporting). The command handlers
// are free functions of their families over this state, declared in each
// family's header (interp/handler_table.h). One static instance.
#pragma once

#include <stdint.h>

#include "lang/command_table.h"
#include "lang/text.h"
#include "platform/types.h"

// One entry of the Gosub or Repeat stack.
struct StackNode {
    StackNode* next;
    int32_t line;
    int32_t count;
};

// The script's state as a whole. A pending value is the id of the command
// that leaves it pending, so a wait's handler sets its own id.
namespace Exec {
enum : int32_t {
    Running = 0,
    WinWait = Cmd::WinWait,
    WinWaitActive = Cmd::WinWaitActive,
    WinWaitClose = Cmd::WinWaitClose,
    Stopped = 4,
    RunWait = Cmd::RunWait,
    WinWaitNotActive = Cmd::WinWaitNotActive,
    ProcessWait = Cmd::ProcessWait,
    ProcessWaitClose = Cmd::ProcessWaitClose,
    ClipWait = Cmd::ClipWait,
    ControlWait = Cmd::ControlWait,
};
}

// How deep If-commands may nest on one line; each level holds two scratch
// buffers on the stack.
constexpr int kMaxDispatchDepth = 64;

class Interpreter {
  public:
    Interpreter();
    // Puts every field back to its start value.
    void SetInitialValues();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Fields, in the order of the design; see docs/architecture.md.
    int32_t BatchLines;
    int32_t CurrentLine;
    int32_t LineNumber;
    char LineText[kTextSize];
    bool BreakEnabled;
    bool AdlibEnabled;
    bool InAdlib;
    int32_t TitleMatchMode;
    // Set by SetTitleForms: a title parameter may begin with the window
    // forms (lang/control_names.h); off, every title reads as a title.
    bool TitleForms;
    bool DetectHiddenText;
    bool InputHidden;
    int32_t WinDelay;
    int32_t ExecState;
    bool TrayHidden;
    bool DebugHidden;
    int32_t NextInterval;
    // Lengthens the pause before the next tick (which ends the batch).
    void AddToInterval(int32_t ms) { NextInterval = SaturatingAdd(NextInterval, ms); }
    bool StringCaseSense;
    bool Paused;
    platform::Process ChildProcess;
    char MsgBoxResult[17];
    char DebugText[kTextSize];
    char SplashText[kTextSize];
    char InputTitle[kTextSize];
    char InputPrompt[kTextSize];
    char InputResult[kTextSize];
    bool WaitTimedOut;
    char TitlePattern[kTextSize];
    char TextPattern[kTextSize];
    platform::Window FoundWindow;
    int32_t WindowNotFound;
    StackNode* ReturnStack;
    StackNode* RepeatStack;
    // Set by ReportError: the script stopped after an error box, so the
    // program ends with kExitFailure. The adlib restore puts it back with
    // ExecState, since it undoes the stop.
    bool StoppedByError;
    // The running main line opens a block: where the script goes on when
    // an If-command of the line finds its condition false (the block map's
    // skip: a line index, or the negated index of the Else line to enter,
    // which the step engine then runs from its branch); 0 for every other
    // line, the adlib line among them.
    int32_t BlockSkip;

    // Error reporting (interpreter.cpp).
    void ReportError(int stringId);

    // Dispatch (dispatch.cpp): runs the command at `pos` of `line`. `memo`,
    // when given, keeps what was found about a line whose text never
    // changes (a stored line without references), for its next run: two
    // notes, for the line's command and for the one an If-command runs.
    void Dispatch(char* line, int32_t& pos, int32_t* memo = nullptr);
    // How every If-command ends (dispatch.cpp): when its condition `holds`
    // runs the command at `pos` (for a line that opens a block, its "{":
    // the lines below run); otherwise, on a line that opens a block, goes
    // on past the block.
    void RunIf(bool holds, char* line, int32_t& pos);

  private:
    int dispatchDepth_;
};

extern Interpreter interpreter;

// Frees every node of a stack.
void FreeStack(StackNode*& top);
