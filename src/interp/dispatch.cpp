// Dispatch: one script line to the execution of one command. The command
// word is looked up in the table, the parameter count checked, and the
// command either carried out here (the settings commands) or handed to its
// handler.
#include <stdlib.h>
#include <string.h>

#include "host/host_window.h"
#include "host/startup.h"
#include "input/key_sender.h"
#include "interp/command_table.h"
#include "interp/dispatch.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/text.h"
#include "platform/desktop.h"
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

// A memo: 0 nothing known yet, -1 a label line, else the command's id + 1
// and the position after its word (shifted by 8 bits); the line passed the
// parameter check.
constexpr int32_t kLabelMemo = -1;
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
        id = (*memo & 0xFF) - 1;
        pos = *memo >> 8;
    } else {
        ArgSplitter(',', line, rest, pos);
        id = FindCommand(rest);
        if (id < 0) {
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
    RunCommand(id, line, rest, pos);
    innerMemo = nullptr;
    --dispatchDepth_;
}

void Interpreter::RunCommand(int32_t id, char* line, char* rest, int32_t& pos) {
    using namespace Cmd;
    switch (id) {
        case EXESCRIPT:
        case QUIT: break;

        case WinWait:
        case WinWaitActive:
        case WinWaitClose:
        case WINWAITNOTACTIVE:
            StartWindowWait(line, rest, pos);
            ExecState = id;
            AddToInterval(1);
            break;
        case WinActivate: CmdWinActivate(line, rest, pos); break;
        case WinMinimize:
        case WinRestore:
        case WinHide:
        case WinMaximize:
        case WINSHOW: CmdShowState(line, rest, pos, id); break;
        case WINCLOSE: CmdWinClose(line, rest, pos); break;
        case WINKILL: CmdWinKill(line, rest, pos); break;
        case WINMOVE: CmdWinMove(line, rest, pos); break;
        case WINSETTITLE: CmdWinSetTitle(line, rest, pos); break;
        case IFWINEXIST:
        case IFWINNOTEXIST: CmdIfWinExist(line, rest, pos, id); break;
        case IFWINACTIVE:
        case IFWINNOTACTIVE: CmdIfWinActive(line, rest, pos, id); break;
        case WinGetActiveStats: CmdWinGetActiveStats(line, rest, pos); break;

        case RUN:
        case RUNWAIT: CmdRun(line, rest, pos, id); break;
        case SHUTDOWN: CmdShutdown(rest); break;

        case LEFTCLICK:
        case RIGHTCLICK: CmdClick(line, rest, pos, id); break;
        case LEFTCLICKDRAG:
        case RIGHTCLICKDRAG: CmdClickDrag(line, rest, pos, id); break;
        case MOUSEMOVE: CmdMouseMove(line, rest, pos); break;
        case MOUSEGETPOS: CmdMouseGetPos(line, rest, pos); break;
        case BLOCKINPUT: CmdBlockInput(rest); break;
        case SEND: keySender.SendKeys(rest); break;

        case GOTO: CmdGoto(rest); break;
        case GOSUB: CmdGosub(rest); break;
        case RETURN: CmdReturn(); break;
        case REPEAT: CmdRepeat(rest); break;
        case ENDREPEAT: CmdEndRepeat(); break;
        case IFEXIST:
        case IFNOTEXIST: CmdIfExist(line, rest, pos, id); break;
        case IFMSGBOX: CmdIfMsgBox(line, rest, pos); break;
        case IFEQUAL:
        case IFNOTEQUAL: CmdIfEqual(line, rest, pos, id); break;
        case IFGREATER:
        case IFLESS:
        case IFGREATEROREQUAL:
        case IFLESSOREQUAL: CmdIfCompare(line, rest, pos, id); break;

        case SETENV: CmdSetEnv(line, rest, pos); break;

        case ENVADD:
        case ENVSUB:
        case EnvMult:
        case EnvDiv: CmdEnvArithmetic(line, rest, pos, id); break;
        case STRINGLEFT:
        case STRINGRIGHT: CmdStringLeftRight(line, rest, pos, id); break;
        case STRINGLEN: CmdStringLen(line, rest, pos); break;
        case STRINGMID: CmdStringMid(line, rest, pos); break;
        case STRINGTRIMLEFT:
        case STRINGTRIMRIGHT: CmdStringTrim(line, rest, pos, id); break;
        case RANDOM: CmdRandom(line, rest, pos); break;
        case IFINSTRING:
        case IFNOTINSTRING: CmdIfInString(line, rest, pos, id); break;
        case STRINGREPLACE: CmdStringReplace(line, rest, pos); break;
        case StringGetPos: CmdStringGetPos(line, rest, pos); break;

        case FILEREADLINE: CmdFileReadLine(line, rest, pos); break;
        case FILEAPPEND: CmdFileAppend(line, rest, pos); break;
        case FileSelectFile: CmdFileSelectFile(line, rest, pos); break;
        case FileInstall: CmdFileInstall(line, rest, pos); break;
        case FileDelete: CmdFileDelete(rest); break;
        case FileCreateDir: CmdFileCreateDir(rest); break;
        case FileRemoveDir: CmdFileRemoveDir(rest); break;
        case FileCopy: CmdFileCopy(line, rest, pos); break;

        case REGREAD: CmdRegRead(line, rest, pos); break;
        case REGWRITE: CmdRegWrite(line, rest, pos); break;
        case REGDELETE: CmdRegDelete(line, rest, pos); break;
        case INIREAD: CmdIniRead(line, rest, pos); break;
        case INIWRITE: CmdIniWrite(line, rest, pos); break;
        case INIDELETE: CmdIniDelete(line, rest, pos); break;

        case MSGBOX: CmdMsgBox(line, rest, pos); break;
        case INPUTBOX: CmdInputBox(line, rest, pos); break;
        case SPLASHTEXTON: CmdSplashTextOn(line, rest, pos); break;

        default: RunInline(id, line, rest, pos); break;
    }
}

// The commands that only change a setting or make one platform call.
void Interpreter::RunInline(int32_t id, char* line, char* rest, int32_t& pos) {
    using namespace Cmd;
    switch (id) {
        case SETKEYDELAY: keySender.KeyDelay = DecimalValue(rest); break;
        case SLEEP: AddToInterval(DecimalValue(rest)); break;
        case SETTITLEMATCHMODE: TitleMatchMode = DecimalValue(rest); break;
        case HIDEPARVELWIN:
            if (IsOn(rest)) {
                TrayHidden = true;
                hostWindow.RemoveTrayIcon();
                if (hostWindow.mainWindow != nullptr) {
                    platform::ShowWindowAs(hostWindow.mainWindow, platform::kShowHide);
                }
            } else {
                TrayHidden = false;
                hostWindow.AddTrayIcon();
            }
            break;
        case DETECTHIDDENTEXT: DetectHiddenText = IsOn(rest); break;
        case WINGETACTIVETITLE: {
            ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
            static char title[kTextSize];
            title[0] = '\0';
            platform::Window foreground = platform::GetForegroundWin();
            if (foreground != nullptr) platform::GetWindowTitle(foreground, title, kMaxText);
            SetVariable(rest, title);
            break;
        }
        case EXIT:
            ExecState = Exec::Stopped;
            if (rest[0] != '\0') ExitCode = DecimalValue(rest);
            break;
        case WINMINIMIZEALL:
        case WinMinimizeAllUndo: {
            platform::Window taskbar = platform::FindTopWindow("Shell_TrayWnd", nullptr);
            uintptr_t code = id == WINMINIMIZEALL ? 419 : 416;
            if (taskbar != nullptr)
                platform::PostWindowMessage(taskbar, platform::kMsgCommand, code, 0);
            AddToInterval(WinDelay);
            break;
        }
        case BREAK: BreakEnabled = IsOn(rest); break;
        case SETWINDELAY: WinDelay = DecimalValue(rest); break;
        case SPLASHTEXTOFF:
            if (hostWindow.splashWindow != nullptr) {
                platform::ShowWindowAs(hostWindow.splashWindow, platform::kShowHide);
            }
            break;
        case ADLIBON: AdlibEnabled = true; break;
        case ADLIBOFF: AdlibEnabled = false; break;
        case STRINGCASESENSE: StringCaseSense = IsOn(rest); break;
        case SetBatchLines: {
            int32_t lines = DecimalValue(rest);
            BatchLines = lines < 1 ? 1 : (lines > 32767 ? 32767 : lines);
            AddToInterval(1);
            break;
        }
        case SetStoreCapslockMode: keySender.StoreCapslockMode = IsOn(rest); break;
        case SetCapslockState: keySender.SetCapsLockToggle(IsOn(rest)); break;
        case HideParvelDebug: DebugHidden = IsOn(rest); break;
        default: break;
    }
}
