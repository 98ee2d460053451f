// The Interpreter: all execution state and settings of the running script,
// with every command handler as one of its operations. One static instance.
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
    RunWait = Cmd::RUNWAIT,
    WinWaitNotActive = Cmd::WINWAITNOTACTIVE,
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

    // Error reporting (interpreter.cpp).
    void ReportError(int stringId);

    // Dispatch (dispatch.cpp): runs the command at `pos` of `line`. `memo`,
    // when given, keeps what was found about a line whose text never
    // changes (a stored line without references), for its next run: two
    // notes, for the line's command and for the one an If-command runs.
    void Dispatch(char* line, int32_t& pos, int32_t* memo = nullptr);

    // The window finder (window/window_finder.cpp): takes the title and the
    // optional text into TitlePattern and TextPattern; finds the first
    // matching window (0, in FoundWindow) or none (1).
    void TakeWindowArgs(char* line, char* scratch, int32_t& pos);
    int32_t FindTargetWindow();
    int32_t WindowHasText();
    // The adlib step's part: takes an adlib line's title and text, each
    // ended by a comma, into TitlePattern and TextPattern (false when a
    // comma is missing); tells whether the target window is the active one.
    bool TakeAdlibWindowArgs(char* line, int32_t& pos);
    bool TargetWindowActive();

    // The command handlers, declared by family. Each has the one signature
    // dispatch calls them with, (line, rest, pos, id): `pos` is the position
    // after the command word in `line`, `rest` the remainder of the line for
    // a command of at most one parameter (otherwise scratch space), `id` the
    // command's id, which tells apart the commands that share a handler.
    // Dispatch's handler table is made from lang/command_list.h.
#define PARVEL_INTERPRETER_MEMBERS
#include "commands/dialog_handlers.h"
#include "commands/file_handlers.h"
#include "commands/process_commands.h"
#include "commands/registry_handlers.h"
#include "commands/string_commands.h"
#include "input/input_commands.h"
#include "interp/flow_commands.h"
#include "interp/settings_commands.h"
#include "interp/variable_commands.h"
#include "window/control_commands.h"
#include "window/window_commands.h"
#undef PARVEL_INTERPRETER_MEMBERS

  private:
    // The handler table: calls the handler of command `id` with the same arguments.
    void RunCommand(char* line, char* rest, int32_t& pos, int32_t id);
    int dispatchDepth_;
};

extern Interpreter interpreter;

// Shows the start-up error box (caption `titleId`, text `messageId`), shown
// before any window exists; used only by script loading.
void ShowLoadError(int titleId, int messageId, platform::Window owner);

// Brings a window to the foreground against the system's foreground lock.
void ForceForeground(platform::Window target);
// Makes a window go away even when it does not answer a close request.
void ForceCloseWindow(platform::Window window);

// Frees every node of a stack.
void FreeStack(StackNode*& top);
