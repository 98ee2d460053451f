// The dialog commands (commands/dialog_commands.cpp): message boxes, the
// input box and the splash window. The words MsgBox stores for IfMsgBox are
// the language's own (lang/reply_words.h).
#pragma once

#include <stdint.h>

#include "lang/reply_words.h"

class Interpreter;

void CmdMsgBox(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdInputBox(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdSplashTextOn(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
