// The commands that only change a setting or make one platform call.
// ExeScript and Quit do nothing.
#include "interp/settings_commands.h"

#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "lang/text.h"
#include "platform/desktop.h"

void CmdDoNothing(Interpreter&, char*, char*, int32_t&, int32_t) {}

void CmdSetKeyDelay(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    keySender.KeyDelay = DecimalValue(rest);
}

void CmdSleep(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.AddToInterval(DecimalValue(rest));
}

void CmdSetTitleMatchMode(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.TitleMatchMode = DecimalValue(rest);
}

void CmdHideParvelWin(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    // The host takes the icon down (and hides the main window) or puts it
    // up once the line has run.
    in.TrayHidden = IsOn(rest);
    programRecord.Tray = in.TrayHidden ? TrayRequest::Hide : TrayRequest::Show;
}

void CmdDetectHiddenText(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.DetectHiddenText = IsOn(rest);
}

void CmdWinGetActiveTitle(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    static char title[kTextSize];
    title[0] = '\0';
    platform::Window foreground = platform::GetForegroundWin();
    if (foreground != nullptr) platform::GetWindowTitle(foreground, title, kMaxText);
    SetVariable(rest, title);
}

void CmdExit(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.ExecState = Exec::Stopped;
    if (rest[0] != '\0') programRecord.ExitCode = DecimalValue(rest);
}

// WinMinimizeAll and WinMinimizeAllUndo.
void CmdWinMinimizeAll(Interpreter& in, char*, char*, int32_t&, int32_t id) {
    platform::Window taskbar = platform::FindTopWindow("Shell_TrayWnd", nullptr);
    uintptr_t code = id == Cmd::WinMinimizeAll ? 419 : 416;
    if (taskbar != nullptr) platform::PostWindowMessage(taskbar, platform::kMsgCommand, code, 0);
    in.AddToInterval(in.WinDelay);
}

// The key sender is told too: it decides on close requests during a Send.
void CmdBreak(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.BreakEnabled = IsOn(rest);
    keySender.BreakEnabled = in.BreakEnabled;
}

void CmdSetWinDelay(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.WinDelay = DecimalValue(rest);
}

void CmdSplashTextOff(Interpreter&, char*, char*, int32_t&, int32_t) {
    if (programRecord.SplashWindow != nullptr) {
        platform::ShowWindowAs(programRecord.SplashWindow, platform::kShowHide);
    }
}

void CmdAdlibOn(Interpreter& in, char*, char*, int32_t&, int32_t) { in.AdlibEnabled = true; }

void CmdAdlibOff(Interpreter& in, char*, char*, int32_t&, int32_t) { in.AdlibEnabled = false; }

void CmdStringCaseSense(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.StringCaseSense = IsOn(rest);
}

void CmdSetBatchLines(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    int32_t lines = DecimalValue(rest);
    in.BatchLines = lines < 1 ? 1 : (lines > 32767 ? 32767 : lines);
    in.AddToInterval(1);
}

void CmdSetStoreCapslockMode(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    keySender.StoreCapslockMode = IsOn(rest);
}

void CmdSetCapslockState(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    keySender.SetCapsLockToggle(IsOn(rest));
}

void CmdHideParvelDebug(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.DebugHidden = IsOn(rest);
}
