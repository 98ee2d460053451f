// The Interpreter: all execution state and settings of the running script,
// with every command handler as one of its operations. One static instance.
#pragma once

#include <stdint.h>

#include "lang/text.h"
#include "platform/types.h"

// One entry of the Gosub or Repeat stack.
struct StackNode {
    StackNode* next;
    int32_t line;
    int32_t count;
};

// The script's state as a whole. The pending values equal the CommandId of
// the command that sets them.
namespace Exec {
enum : int32_t {
    Running = 0,
    WinWait = 1,
    WinWaitActive = 2,
    WinWaitClose = 3,
    Stopped = 4,
    RunWait = 6,
    WinWaitNotActive = 43,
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

    // Variables (variables.cpp).
    void CmdSetEnv(char* line, char* rest, int32_t& pos);

    // Flow control (flow_control.cpp).
    void CmdGoto(char* rest);
    void CmdGosub(char* rest);
    void CmdReturn();
    void CmdRepeat(char* rest);
    void CmdEndRepeat();
    void CmdIfExist(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdIfMsgBox(char* line, char* rest, int32_t& pos);
    void CmdIfEqual(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdIfCompare(char* line, char* rest, int32_t& pos, int32_t id);

    // The window finder (window/window_finder.cpp): takes the title and the
    // optional text into TitlePattern and TextPattern; finds the first
    // matching window (0, in FoundWindow) or none (1).
    void TakeWindowArgs(char* line, char* scratch, int32_t& pos);
    int32_t FindTargetWindow();
    int32_t WindowHasText();

    // Window commands and waits (window/window_commands.cpp).
    void StartWindowWait(char* line, char* rest, int32_t& pos);
    void WaitTick(int32_t kind);
    void CmdWinActivate(char* line, char* rest, int32_t& pos);
    void CmdShowState(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdWinClose(char* line, char* rest, int32_t& pos);
    void CmdWinKill(char* line, char* rest, int32_t& pos);
    void CmdWinMove(char* line, char* rest, int32_t& pos);
    void CmdWinSetTitle(char* line, char* rest, int32_t& pos);
    void CmdIfWinExist(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdIfWinActive(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdWinGetActiveStats(char* line, char* rest, int32_t& pos);

    // Mouse and input blocking (input/mouse.cpp).
    void CmdClick(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdClickDrag(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdMouseMove(char* line, char* rest, int32_t& pos);
    void CmdMouseGetPos(char* line, char* rest, int32_t& pos);
    void CmdBlockInput(char* rest);

    // String and arithmetic commands (commands/string_commands.cpp).
    void CmdEnvArithmetic(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdStringLeftRight(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdStringLen(char* line, char* rest, int32_t& pos);
    void CmdStringMid(char* line, char* rest, int32_t& pos);
    void CmdStringTrim(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdRandom(char* line, char* rest, int32_t& pos);
    void CmdIfInString(char* line, char* rest, int32_t& pos, int32_t id);
    void CmdStringReplace(char* line, char* rest, int32_t& pos);
    void CmdStringGetPos(char* line, char* rest, int32_t& pos);

    // File commands (commands/file_commands.cpp).
    void CmdFileReadLine(char* line, char* rest, int32_t& pos);
    void CmdFileAppend(char* line, char* rest, int32_t& pos);
    void CmdFileSelectFile(char* line, char* rest, int32_t& pos);
    void CmdFileInstall(char* line, char* rest, int32_t& pos);
    void CmdFileDelete(char* rest);
    void CmdFileCreateDir(char* rest);
    void CmdFileRemoveDir(char* rest);
    void CmdFileCopy(char* line, char* rest, int32_t& pos);

    // Registry and INI commands (commands/registry_commands.cpp).
    void CmdRegRead(char* line, char* rest, int32_t& pos);
    void CmdRegWrite(char* line, char* rest, int32_t& pos);
    void CmdRegDelete(char* line, char* rest, int32_t& pos);
    void CmdIniRead(char* line, char* rest, int32_t& pos);
    void CmdIniWrite(char* line, char* rest, int32_t& pos);
    void CmdIniDelete(char* line, char* rest, int32_t& pos);

    // Dialogs (commands/dialog_commands.cpp).
    void CmdMsgBox(char* line, char* rest, int32_t& pos);
    void CmdInputBox(char* line, char* rest, int32_t& pos);
    void CmdSplashTextOn(char* line, char* rest, int32_t& pos);

    // Processes and system commands (commands/process_commands.cpp).
    void CmdRun(char* line, char* rest, int32_t& pos, int32_t id);
    void RunWaitTick();
    void CmdShutdown(char* rest);

  private:
    void RunCommand(int32_t id, char* line, char* rest, int32_t& pos);
    void RunInline(int32_t id, char* line, char* rest, int32_t& pos);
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
