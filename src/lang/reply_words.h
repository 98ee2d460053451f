// The words MsgBox stores for IfMsgBox.
#pragma once

// Reply codes 1 to 7 have a word: OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO.
constexpr int kMsgBoxReplyCount = 8;

// The word for a message box's reply code, or "" for a code without one.
const char* MsgBoxReplyWord(int reply);
