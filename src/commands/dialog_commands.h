// The words MsgBox stores for IfMsgBox are the language's own.
#pragma once

#include "lang/reply_words.h"
