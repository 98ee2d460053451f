// Message boxes answered from the test's reply queue, and the string table
// built from the same source as the Windows resource.
#include <string.h>

#include "platform/sim/state.h"
#include "platform/ui.h"

namespace {

struct StringEntry {
    int id;
    const char* text;
};

#define PARVEL_STRING(id, text) {id, text},
const StringEntry kStrings[] = {
#include "resources/strings.inc"
};
#undef PARVEL_STRING

// The reply of a box nobody answers: its first button.
int FirstButton(uint32_t flags) {
    switch (flags & 0xF) {
        case platform::kBoxAbortRetryIgnore: return platform::kReplyAbort;
        case platform::kBoxYesNoCancel:
        case platform::kBoxYesNo: return platform::kReplyYes;
        case platform::kBoxRetryCancel: return platform::kReplyRetry;
        default: return platform::kReplyOk;
    }
}

}  // namespace

namespace platform {

int ShowMessageBox(Window owner, const char* text, const char* caption, uint32_t flags) {
    sim::State& s = sim::S();
    int reply = FirstButton(flags);
    if (!s.boxReplies.empty()) {
        reply = s.boxReplies.front();
        s.boxReplies.pop_front();
    }
    s.boxes.push_back({owner, text, caption, flags, s.now, reply});
    static const char* const kReplies[] = {"none",  "OK",     "Cancel", "Abort",
                                           "Retry", "Ignore", "Yes",    "No"};
    sim::Trace("box", std::string("\"") + caption + "\": \"" + text + "\" -> " +
                          (reply >= 0 && reply <= 7 ? kReplies[reply] : "?"));
    return reply;
}

int LoadResourceString(int id, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    for (const StringEntry& entry : kStrings) {
        if (entry.id != id) continue;
        size_t n = strlen(entry.text);
        if (n > size_t(outSize - 1)) n = size_t(outSize - 1);
        memcpy(out, entry.text, n);
        out[n] = '\0';
        return int(n);
    }
    return 0;
}

}  // namespace platform
