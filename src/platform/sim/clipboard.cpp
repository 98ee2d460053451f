// The sim's clipboard: one text slot, and a switch that makes it behave as
// if another program held it open.
#include <string.h>

#include "platform/clipboard.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace platform {

bool ClipboardHasText() { return sim::S().clipboardHasText; }

ClipboardRead ReadClipboardText(Window owner, char* out, uint32_t limit) {
    sim::State& s = sim::S();
    out[0] = '\0';
    if (!s.clipboardHasText) return ClipboardRead::NoText;
    if (s.clipboardHeld || sim::Failing(sim::Service::Clipboard)) return ClipboardRead::Unreadable;
    s.clipboardOwner = owner;
    // Like the system's block, the text ends at its first NUL.
    size_t n = strnlen(s.clipboardText.c_str(), limit);
    memcpy(out, s.clipboardText.c_str(), n);
    out[n] = '\0';
    return ClipboardRead::Text;
}

bool WriteClipboardText(Window owner, const char* text) {
    sim::State& s = sim::S();
    if (s.clipboardHeld || sim::Failing(sim::Service::Clipboard)) return false;
    s.clipboardOwner = owner;
    s.clipboardText = text;
    s.clipboardHasText = true;
    return true;
}

}  // namespace platform

namespace sim {

void SetClipboardText(const char* text) {
    S().clipboardText = text;
    S().clipboardHasText = true;
}

bool ClipboardText(std::string* out) {
    out->clear();
    if (!S().clipboardHasText) return false;
    *out = S().clipboardText;
    return true;
}

void ClearClipboard() {
    S().clipboardText.clear();
    S().clipboardHasText = false;
}

void HoldClipboard(bool held) { S().clipboardHeld = held; }

Window ClipboardOwner() { return S().clipboardOwner; }

}  // namespace sim
