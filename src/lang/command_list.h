// The commands of the script language, one row each in table order: the
// id (its index, as Cmd:: names it: the command's name in CamelCase, a new
// command's too), the name exactly as the table stores it, the minimum
// parameter count, and the name of the handler that carries it out.
// Everything about a command that is kept in a table is made from this
// list: the Cmd enum, kCommandTable and the name lookup
// (lang/command_table.*), and the handler table of dispatch
// (handlers/handler_table.cpp). Commands whose handler is shared are told
// apart by their id. The handler is only a name here; this file includes
// nothing.
//
// PARVEL_COMMANDS(X) expands X(id, name, minParams, handler) once per row.
#pragma once

// Drives block structure as well as the tables: IsIfCommand in block_map.cpp takes a row for an
// If-command when its name starts with "if" in any case and its minimum exceeds 1, so a new row of
// that shape can open blocks. CommandOpensBlock then reads minParams - 1 comma-ended arguments
// before it looks for "{". With 3 for IFEQUAL, "IfEqual, x, 5, {" gives x and 5 as the condition,
// and a wrong minimum would look for the brace in the wrong place. Inserting or moving a row
// shifts the index of those after it. A // comment inside the list would swallow the rows below,
// because the backslashes join the lines first.
#define PARVEL_COMMANDS(X)                                                      \
    X(ExeScript, "EXESCRIPT", 0, CmdDoNothing)                                  \
    X(WinWait, "WinWait", 1, CmdWinWait)                                        \
    X(WinWaitActive, "WinWaitActive", 1, CmdWinWait)                            \
    X(WinWaitClose, "WinWaitClose", 1, CmdWinWait)                              \
    X(Quit, "QUIT", 0, CmdDoNothing)                                            \
    X(WinActivate, "WinActivate", 1, CmdWinActivate)                            \
    X(RunWait, "RUNWAIT", 1, CmdRun)                                            \
    X(WinMinimize, "WinMinimize", 1, CmdShowState)                              \
    X(WinRestore, "WinRestore", 1, CmdShowState)                                \
    X(WinHide, "WinHide", 1, CmdShowState)                                      \
    X(WinMaximize, "WinMaximize", 1, CmdShowState)                              \
    X(WinClose, "WINCLOSE", 1, CmdWinClose)                                     \
    X(Run, "RUN", 1, CmdRun)                                                    \
    X(SetKeyDelay, "SETKEYDELAY", 1, CmdSetKeyDelay)                            \
    X(Sleep, "SLEEP", 1, CmdSleep)                                              \
    X(LeftClick, "LEFTCLICK", 2, CmdClick)                                      \
    X(RightClick, "RIGHTCLICK", 2, CmdClick)                                    \
    X(Send, "SEND", 1, CmdSend)                                                 \
    X(IfWinExist, "IFWINEXIST", 3, CmdIfWinExist)                               \
    X(IfWinNotExist, "IFWINNOTEXIST", 3, CmdIfWinExist)                         \
    X(IfWinActive, "IFWINACTIVE", 3, CmdIfWinActive)                            \
    X(IfWinNotActive, "IFWINNOTACTIVE", 3, CmdIfWinActive)                      \
    X(Goto, "GOTO", 1, CmdGoto)                                                 \
    X(Gosub, "GOSUB", 1, CmdGosub)                                              \
    X(SetTitleMatchMode, "SETTITLEMATCHMODE", 1, CmdSetTitleMatchMode)          \
    X(SetEnv, "SETENV", 2, CmdSetEnv)                                           \
    X(IfExist, "IFEXIST", 2, CmdIfExist)                                        \
    X(IfNotExist, "IFNOTEXIST", 2, CmdIfExist)                                  \
    X(MsgBox, "MSGBOX", 3, CmdMsgBox)                                           \
    X(InputBox, "INPUTBOX", 3, CmdInputBox)                                     \
    X(IfEqual, "IFEQUAL", 3, CmdIfEqual)                                        \
    X(IfNotEqual, "IFNOTEQUAL", 3, CmdIfEqual)                                  \
    X(IfMsgBox, "IFMSGBOX", 2, CmdIfMsgBox)                                     \
    X(HideParvelWin, "HIDEPARVELWIN", 1, CmdHideParvelWin)                      \
    X(WinMove, "WINMOVE", 6, CmdWinMove)                                        \
    X(WinSetTitle, "WINSETTITLE", 3, CmdWinSetTitle)                            \
    X(DetectHiddenText, "DETECTHIDDENTEXT", 1, CmdDetectHiddenText)             \
    X(WinGetActiveTitle, "WINGETACTIVETITLE", 1, CmdWinGetActiveTitle)          \
    X(Exit, "EXIT", 0, CmdExit)                                                 \
    X(Return, "RETURN", 0, CmdReturn)                                           \
    X(WinMinimizeAll, "WINMINIMIZEALL", 0, CmdWinMinimizeAll)                   \
    X(Break, "BREAK", 1, CmdBreak)                                              \
    X(SetWinDelay, "SETWINDELAY", 1, CmdSetWinDelay)                            \
    X(WinWaitNotActive, "WINWAITNOTACTIVE", 1, CmdWinWait)                      \
    X(SplashTextOn, "SPLASHTEXTON", 4, CmdSplashTextOn)                         \
    X(SplashTextOff, "SPLASHTEXTOFF", 0, CmdSplashTextOff)                      \
    X(Repeat, "REPEAT", 1, CmdRepeat)                                           \
    X(EndRepeat, "ENDREPEAT", 0, CmdEndRepeat)                                  \
    X(AdlibOn, "ADLIBON", 0, CmdAdlibOn)                                        \
    X(AdlibOff, "ADLIBOFF", 0, CmdAdlibOff)                                     \
    X(EnvAdd, "ENVADD", 2, CmdEnvArithmetic)                                    \
    X(EnvSub, "ENVSUB", 2, CmdEnvArithmetic)                                    \
    X(LeftClickDrag, "LEFTCLICKDRAG", 4, CmdClickDrag)                          \
    X(RightClickDrag, "RIGHTCLICKDRAG", 4, CmdClickDrag)                        \
    X(WinShow, "WINSHOW", 1, CmdShowState)                                      \
    X(IniRead, "INIREAD", 4, CmdIniRead)                                        \
    X(IniWrite, "INIWRITE", 4, CmdIniWrite)                                     \
    X(Shutdown, "SHUTDOWN", 1, CmdShutdown)                                     \
    X(WinKill, "WINKILL", 1, CmdWinKill)                                        \
    X(MouseGetPos, "MOUSEGETPOS", 2, CmdMouseGetPos)                            \
    X(MouseMove, "MOUSEMOVE", 2, CmdMouseMove)                                  \
    X(RegRead, "REGREAD", 5, CmdRegRead)                                        \
    X(RegWrite, "REGWRITE", 5, CmdRegWrite)                                     \
    X(IniDelete, "INIDELETE", 3, CmdIniDelete)                                  \
    X(RegDelete, "REGDELETE", 3, CmdRegDelete)                                  \
    X(BlockInput, "BLOCKINPUT", 1, CmdBlockInput)                               \
    X(FileReadLine, "FILEREADLINE", 3, CmdFileReadLine)                         \
    X(FileAppend, "FILEAPPEND", 2, CmdFileAppend)                               \
    X(IfGreater, "IFGREATER", 3, CmdIfCompare)                                  \
    X(IfLess, "IFLESS", 3, CmdIfCompare)                                        \
    X(IfGreaterOrEqual, "IFGREATEROREQUAL", 3, CmdIfCompare)                    \
    X(IfLessOrEqual, "IFLESSOREQUAL", 3, CmdIfCompare)                          \
    X(StringRight, "STRINGRIGHT", 3, CmdStringLeftRight)                        \
    X(StringLeft, "STRINGLEFT", 3, CmdStringLeftRight)                          \
    X(StringLen, "STRINGLEN", 2, CmdStringLen)                                  \
    X(StringMid, "STRINGMID", 4, CmdStringMid)                                  \
    X(StringTrimRight, "STRINGTRIMRIGHT", 3, CmdStringTrim)                     \
    X(StringTrimLeft, "STRINGTRIMLEFT", 3, CmdStringTrim)                       \
    X(StringCaseSense, "STRINGCASESENSE", 1, CmdStringCaseSense)                \
    X(Random, "RANDOM", 3, CmdRandom)                                           \
    X(IfInString, "IFINSTRING", 3, CmdIfInString)                               \
    X(IfNotInString, "IFNOTINSTRING", 3, CmdIfInString)                         \
    X(StringReplace, "STRINGREPLACE", 4, CmdStringReplace)                      \
    X(SetBatchLines, "SetBatchLines", 1, CmdSetBatchLines)                      \
    X(WinGetActiveStats, "WinGetActiveStats", 5, CmdWinGetActiveStats)          \
    X(EnvMult, "EnvMult", 2, CmdEnvArithmetic)                                  \
    X(EnvDiv, "EnvDiv", 2, CmdEnvArithmetic)                                    \
    X(WinMinimizeAllUndo, "WinMinimizeAllUndo", 0, CmdWinMinimizeAll)           \
    X(StringGetPos, "StringGetPos", 3, CmdStringGetPos)                         \
    X(FileSelectFile, "FileSelectFile", 2, CmdFileSelectFile)                   \
    X(SetStoreCapslockMode, "SetStoreCapslockMode", 1, CmdSetStoreCapslockMode) \
    X(SetCapslockState, "SetCapslockState", 1, CmdSetCapslockState)             \
    X(HideParvelDebug, "HideParvelDebug", 1, CmdHideParvelDebug)                \
    X(FileInstall, "FileInstall", 2, CmdFileInstall)                            \
    X(FileDelete, "FileDelete", 1, CmdFileDelete)                               \
    X(FileCreateDir, "FileCreateDir", 1, CmdFileCreateDir)                      \
    X(FileRemoveDir, "FileRemoveDir", 1, CmdFileRemoveDir)                      \
    X(FileCopy, "FileCopy", 2, CmdFileCopy)                                     \
    X(FileFind, "FileFind", 3, CmdFileFind)                                     \
    X(StringGetField, "StringGetField", 4, CmdStringGetField)                   \
    X(ProcessExist, "ProcessExist", 1, CmdProcessExist)                         \
    X(ProcessWait, "ProcessWait", 1, CmdProcessWait)                            \
    X(ProcessWaitClose, "ProcessWaitClose", 1, CmdProcessWait)                  \
    X(ProcessClose, "ProcessClose", 1, CmdProcessClose)                         \
    X(FileMove, "FileMove", 2, CmdFileMove)                                     \
    X(FileGetSize, "FileGetSize", 2, CmdFileGetSize)                            \
    X(FileGetTime, "FileGetTime", 2, CmdFileGetTime)                            \
    X(FileSetTime, "FileSetTime", 2, CmdFileSetTime)                            \
    X(FileGetAttrib, "FileGetAttrib", 2, CmdFileGetAttrib)                      \
    X(ClipWait, "ClipWait", 0, CmdClipWait)                                     \
    X(ControlGetText, "ControlGetText", 4, CmdControlGetText)                   \
    X(ControlSetText, "ControlSetText", 4, CmdControlSetText)                   \
    X(ControlClick, "ControlClick", 3, CmdControlClick)                         \
    X(ControlSend, "ControlSend", 4, CmdControlSend)                            \
    X(ControlFocus, "ControlFocus", 3, CmdControlFocus)                         \
    X(ControlGetPos, "ControlGetPos", 7, CmdControlGetPos)                      \
    X(ControlCheck, "ControlCheck", 4, CmdControlCheck)                         \
    X(ControlChoose, "ControlChoose", 4, CmdControlChoose)                      \
    X(ControlGetList, "ControlGetList", 4, CmdControlGetList)                   \
    X(ControlWait, "ControlWait", 3, CmdControlWait)                            \
    X(WinGetText, "WinGetText", 2, CmdWinGetText)                               \
    X(WinGetClass, "WinGetClass", 2, CmdWinGetInfo)                             \
    X(WinGetPos, "WinGetPos", 5, CmdWinGetPos)                                  \
    X(WinGetProgram, "WinGetProgram", 2, CmdWinGetInfo)                         \
    X(WinGetId, "WinGetId", 2, CmdWinGetInfo)                                   \
    X(SetTitleForms, "SetTitleForms", 1, CmdSetTitleForms)
