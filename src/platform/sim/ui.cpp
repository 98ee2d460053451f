// Message boxes answered from the test's reply queue, and the string table
// built from the same source as the Windows resource.
#include <string.h>

#include "platform/sim/faults.h"
#include "platform/sim/state.h"
#include "platform/ui.h"
#include "resources/resource_ids.h"

namespace {

// Boxes and dialogs here run to their end inside the call, with no message loop: a reply is taken
// from the shared State, the user's part is played at once, and a record goes into a log.
// RunDialog builds the dialog and its controls as ordinary sim windows and calls the handler
// directly. The item functions find those controls by parent and childId, so the handler can use
// them while the dialog exists. EndDialogNow only leaves a flag and a code in State, which
// RunDialog reads between handler calls. Replies must be queued before the call that consumes
// them.
struct StringEntry {
    int id;
    const char* text;
};

// Defined only around the include, so that each entry of strings.inc becomes one row of the table.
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
        case platform::kBoxCancelTryContinue: return platform::kReplyCancel;
        default: return platform::kReplyOk;
    }
}

}  // namespace

namespace platform {

int ShowMessageBox(Window owner, const char* text, const char* caption, uint32_t flags) {
    sim::State& s = sim::S();
    if (sim::Failing(sim::Service::MessageBox)) return 0;
    int reply = FirstButton(flags);
    int answered = s.boxAnswerer ? s.boxAnswerer(caption, text, flags) : 0;
    if (answered != 0) {
        reply = answered;
    } else if (!s.boxReplies.empty()) {
        reply = s.boxReplies.front();
        s.boxReplies.pop_front();
    }
    sim::AppendToLog(s.boxes, sim::BoxRecord{owner, text, caption, flags, s.now, reply});
    static const char* const kReplies[] = {"none",  "OK",     "Cancel",    "Abort",
                                           "Retry", "Ignore", "Yes",       "No",
                                           "?",     "?",      "Try Again", "Continue"};
    sim::Trace("box", std::string("\"") + caption + "\": \"" + text + "\" -> " +
                          (reply >= 0 && reply <= 11 ? kReplies[reply] : "?"));
    return reply;
}

int LoadResourceString(int id, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    for (const StringEntry& entry : kStrings) {
        if (entry.id != id) continue;
        size_t n = strlen(entry.text);
        // Leaves room for the terminator: with outSize 4, "Hello" is stored as "Hel" and 3 is
        // returned.
        if (n > size_t(outSize - 1)) n = size_t(outSize - 1);
        memcpy(out, entry.text, n);
        out[n] = '\0';
        return int(n);
    }
    return 0;
}

intptr_t RunDialog(int resourceId, Window owner, DialogHandler handler) {
    sim::State& s = sim::S();
    // The program's only dialog resource; any other cannot be shown.
    if (resourceId != IDD_INPUTBOX) return -1;
    // The dialog and its controls, as the template lays them out (the input
    // dialog: edit 1000, prompt 1001, OK 1002).
    sim::SimWindow box;
    box.className = "#32770";
    box.visible = true;
    box.owner = owner;
    box.thread = sim::kOwnThread;
    Window dialog = sim::NewWindow(box);
    const int items[] = {1000, 1001, 1002};
    for (int id : items) {
        sim::SimWindow item;
        item.className = id == 1000 ? "Edit" : (id == 1001 ? "Static" : "Button");
        item.visible = true;
        item.parent = dialog;
        item.childId = id;
        item.thread = sim::kOwnThread;
        sim::NewWindow(item);
    }
    s.dialogEnded = false;
    handler(dialog, kMsgInitDialog, 0, 0);
    sim::InputReply reply;
    if (!s.inputReplies.empty()) {
        reply = s.inputReplies.front();
        s.inputReplies.pop_front();
    }
    SetDialogItemText(dialog, 1000, reply.text.c_str());
    // Escape or the close request: the command of the cancel button.
    if (reply.escapeFirst && !s.dialogEnded) handler(dialog, kMsgCommand, 2, 0);
    sim::DialogRecord record;
    record.resourceId = resourceId;
    record.title = sim::Info(dialog).title;
    record.stayedOpenOnEscape = reply.escapeFirst && !s.dialogEnded;
    if (!s.dialogEnded) handler(dialog, kMsgCommand, 1002, 0);  // OK, or Enter
    record.prompt = "";
    for (size_t i = 1; i < s.windows.size(); ++i) {
        const sim::SimWindow& w = s.windows[i];
        if (!w.alive || w.parent != dialog) continue;
        if (w.childId == 1001) record.prompt = w.title;
        if (w.childId == 1000) record.passwordCharacter = w.passwordCharacter;
    }
    record.ended = s.dialogEnded;
    record.time = s.now;
    char answer[16385];
    GetDialogItemText(dialog, 1000, answer, sizeof answer);
    sim::Trace("dialog",
               "input \"" + record.title + "\" (\"" + record.prompt + "\")" +
                   (reply.escapeFirst
                        ? (record.stayedOpenOnEscape ? " Escape: stays open;" : " Escape: closes;")
                        : "") +
                   " -> \"" + answer + "\"");
    sim::AppendToLog(s.dialogs, record);
    intptr_t code = s.dialogEnded ? s.dialogCode : -1;
    sim::RemoveWindow(dialog);
    return code;
}

// The handle is ignored: one flag and one code serve whichever dialog is running, and a second
// call overwrites the code.
void EndDialogNow(Window, intptr_t code) {
    sim::S().dialogEnded = true;
    sim::S().dialogCode = code;
}

// Returns the first living child with this id, or null when there is none.
static Window DialogItem(Window dialog, int itemId) {
    sim::State& s = sim::S();
    for (size_t i = 1; i < s.windows.size(); ++i) {
        const sim::SimWindow& w = s.windows[i];
        if (w.alive && w.parent == dialog && w.childId == itemId) return sim::HandleOf(i);
    }
    return nullptr;
}

bool SetDialogItemText(Window dialog, int itemId, const char* text) {
    Window item = DialogItem(dialog, itemId);
    if (item == nullptr) return false;
    sim::Info(item).title = text;
    return true;
}

int GetDialogItemText(Window dialog, int itemId, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    Window item = DialogItem(dialog, itemId);
    if (item == nullptr) return 0;
    const std::string& text = sim::Info(item).title;
    size_t n = text.size() < size_t(outSize - 1) ? text.size() : size_t(outSize - 1);
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return int(n);
}

void SetPasswordCharacter(Window dialog, int itemId, char c) {
    Window item = DialogItem(dialog, itemId);
    if (item != nullptr) sim::Info(item).passwordCharacter = c;
}

}  // namespace platform

namespace sim {

// Each RunDialog takes one reply, oldest first. With escapeFirst, the cancel command is sent
// before OK.
void QueueInputReply(const char* text, bool escapeFirst) {
    S().inputReplies.push_back({text, escapeFirst});
}
const std::vector<DialogRecord>& Dialogs() { return S().dialogs; }

}  // namespace sim
