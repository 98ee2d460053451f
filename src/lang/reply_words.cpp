// The reply words of message boxes.
#include "lang/reply_words.h"

const char* MsgBoxReplyWord(int reply) {
    static const char* const kReplyWords[] = {"",      "OK",     "CANCEL", "ABORT",
                                              "RETRY", "IGNORE", "YES",    "NO"};
    // The lower bound keeps negative codes from indexing the table; 0, negatives and 8 upward all
    // give "".
    return reply >= 1 && reply < kMsgBoxReplyCount ? kReplyWords[reply] : "";
}
