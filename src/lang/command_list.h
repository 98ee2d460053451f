// The commands of the script language, one row each in table order: the
// id (its index, as Cmd:: names it), the name exactly as the table stores
// it, the minimum parameter count, and the name of the Interpreter operation
// that carries it out. Everything about a command that is kept in a table is
// made from this list: the Cmd enum, kCommandTable and the name lookup
// (lang/command_table.*), and the handler table of dispatch
// (interp/dispatch.cpp). Commands whose handler is shared are told apart by
// their id. The handler is only a name here; this file includes nothing.
//
// PARVEL_COMMANDS(X) expands X(id, name, minParams, handler) once per row.
#pragma once

#define PARVEL_COMMANDS(X)                                                      \
    X(EXESCRIPT, "EXESCRIPT", 0, CmdDoNothing)                                  \
    X(WinWait, "WinWait", 1, CmdWinWait)                                        \
    X(WinWaitActive, "WinWaitActive", 1, CmdWinWait)                            \
    X(WinWaitClose, "WinWaitClose", 1, CmdWinWait)                              \
    X(QUIT, "QUIT", 0, CmdDoNothing)                                            \
    X(WinActivate, "WinActivate", 1, CmdWinActivate)                            \
    X(RUNWAIT, "RUNWAIT", 1, CmdRun)                                            \
    X(WinMinimize, "WinMinimize", 1, CmdShowState)                              \
    X(WinRestore, "WinRestore", 1, CmdShowState)                                \
    X(WinHide, "WinHide", 1, CmdShowState)                                      \
    X(WinMaximize, "WinMaximize", 1, CmdShowState)                              \
    X(WINCLOSE, "WINCLOSE", 1, CmdWinClose)                                     \
    X(RUN, "RUN", 1, CmdRun)                                                    \
    X(SETKEYDELAY, "SETKEYDELAY", 1, CmdSetKeyDelay)                            \
    X(SLEEP, "SLEEP", 1, CmdSleep)                                              \
    X(LEFTCLICK, "LEFTCLICK", 2, CmdClick)                                      \
    X(RIGHTCLICK, "RIGHTCLICK", 2, CmdClick)                                    \
    X(SEND, "SEND", 1, CmdSend)                                                 \
    X(IFWINEXIST, "IFWINEXIST", 3, CmdIfWinExist)                               \
    X(IFWINNOTEXIST, "IFWINNOTEXIST", 3, CmdIfWinExist)                         \
    X(IFWINACTIVE, "IFWINACTIVE", 3, CmdIfWinActive)                            \
    X(IFWINNOTACTIVE, "IFWINNOTACTIVE", 3, CmdIfWinActive)                      \
    X(GOTO, "GOTO", 1, CmdGoto)                                                 \
    X(GOSUB, "GOSUB", 1, CmdGosub)                                              \
    X(SETTITLEMATCHMODE, "SETTITLEMATCHMODE", 1, CmdSetTitleMatchMode)          \
    X(SETENV, "SETENV", 2, CmdSetEnv)                                           \
    X(IFEXIST, "IFEXIST", 2, CmdIfExist)                                        \
    X(IFNOTEXIST, "IFNOTEXIST", 2, CmdIfExist)                                  \
    X(MSGBOX, "MSGBOX", 3, CmdMsgBox)                                           \
    X(INPUTBOX, "INPUTBOX", 3, CmdInputBox)                                     \
    X(IFEQUAL, "IFEQUAL", 3, CmdIfEqual)                                        \
    X(IFNOTEQUAL, "IFNOTEQUAL", 3, CmdIfEqual)                                  \
    X(IFMSGBOX, "IFMSGBOX", 2, CmdIfMsgBox)                                     \
    X(HIDEPARVELWIN, "HIDEPARVELWIN", 1, CmdHideParvelWin)                      \
    X(WINMOVE, "WINMOVE", 6, CmdWinMove)                                        \
    X(WINSETTITLE, "WINSETTITLE", 3, CmdWinSetTitle)                            \
    X(DETECTHIDDENTEXT, "DETECTHIDDENTEXT", 1, CmdDetectHiddenText)             \
    X(WINGETACTIVETITLE, "WINGETACTIVETITLE", 1, CmdWinGetActiveTitle)          \
    X(EXIT, "EXIT", 0, CmdExit)                                                 \
    X(RETURN, "RETURN", 0, CmdReturn)                                           \
    X(WINMINIMIZEALL, "WINMINIMIZEALL", 0, CmdWinMinimizeAll)                   \
    X(BREAK, "BREAK", 1, CmdBreak)                                              \
    X(SETWINDELAY, "SETWINDELAY", 1, CmdSetWinDelay)                            \
    X(WINWAITNOTACTIVE, "WINWAITNOTACTIVE", 1, CmdWinWait)                      \
    X(SPLASHTEXTON, "SPLASHTEXTON", 4, CmdSplashTextOn)                         \
    X(SPLASHTEXTOFF, "SPLASHTEXTOFF", 0, CmdSplashTextOff)                      \
    X(REPEAT, "REPEAT", 1, CmdRepeat)                                           \
    X(ENDREPEAT, "ENDREPEAT", 0, CmdEndRepeat)                                  \
    X(ADLIBON, "ADLIBON", 0, CmdAdlibOn)                                        \
    X(ADLIBOFF, "ADLIBOFF", 0, CmdAdlibOff)                                     \
    X(ENVADD, "ENVADD", 2, CmdEnvArithmetic)                                    \
    X(ENVSUB, "ENVSUB", 2, CmdEnvArithmetic)                                    \
    X(LEFTCLICKDRAG, "LEFTCLICKDRAG", 4, CmdClickDrag)                          \
    X(RIGHTCLICKDRAG, "RIGHTCLICKDRAG", 4, CmdClickDrag)                        \
    X(WINSHOW, "WINSHOW", 1, CmdShowState)                                      \
    X(INIREAD, "INIREAD", 4, CmdIniRead)                                        \
    X(INIWRITE, "INIWRITE", 4, CmdIniWrite)                                     \
    X(SHUTDOWN, "SHUTDOWN", 1, CmdShutdown)                                     \
    X(WINKILL, "WINKILL", 1, CmdWinKill)                                        \
    X(MOUSEGETPOS, "MOUSEGETPOS", 2, CmdMouseGetPos)                            \
    X(MOUSEMOVE, "MOUSEMOVE", 2, CmdMouseMove)                                  \
    X(REGREAD, "REGREAD", 5, CmdRegRead)                                        \
    X(REGWRITE, "REGWRITE", 5, CmdRegWrite)                                     \
    X(INIDELETE, "INIDELETE", 3, CmdIniDelete)                                  \
    X(REGDELETE, "REGDELETE", 3, CmdRegDelete)                                  \
    X(BLOCKINPUT, "BLOCKINPUT", 1, CmdBlockInput)                               \
    X(FILEREADLINE, "FILEREADLINE", 3, CmdFileReadLine)                         \
    X(FILEAPPEND, "FILEAPPEND", 2, CmdFileAppend)                               \
    X(IFGREATER, "IFGREATER", 3, CmdIfCompare)                                  \
    X(IFLESS, "IFLESS", 3, CmdIfCompare)                                        \
    X(IFGREATEROREQUAL, "IFGREATEROREQUAL", 3, CmdIfCompare)                    \
    X(IFLESSOREQUAL, "IFLESSOREQUAL", 3, CmdIfCompare)                          \
    X(STRINGRIGHT, "STRINGRIGHT", 3, CmdStringLeftRight)                        \
    X(STRINGLEFT, "STRINGLEFT", 3, CmdStringLeftRight)                          \
    X(STRINGLEN, "STRINGLEN", 2, CmdStringLen)                                  \
    X(STRINGMID, "STRINGMID", 4, CmdStringMid)                                  \
    X(STRINGTRIMRIGHT, "STRINGTRIMRIGHT", 3, CmdStringTrim)                     \
    X(STRINGTRIMLEFT, "STRINGTRIMLEFT", 3, CmdStringTrim)                       \
    X(STRINGCASESENSE, "STRINGCASESENSE", 1, CmdStringCaseSense)                \
    X(RANDOM, "RANDOM", 3, CmdRandom)                                           \
    X(IFINSTRING, "IFINSTRING", 3, CmdIfInString)                               \
    X(IFNOTINSTRING, "IFNOTINSTRING", 3, CmdIfInString)                         \
    X(STRINGREPLACE, "STRINGREPLACE", 4, CmdStringReplace)                      \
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
    X(WinGetId, "WinGetId", 2, CmdWinGetInfo)
