// Other programs' controls on the sim: the state kept in each SimWindow. A
// control whose window stopped answering holds the caller for the whole
// time limit on the virtual clock, then times out, as on Windows.
#include <string.h>

#include <algorithm>
#include <string>

#include "platform/controls.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace platform {

using sim::S;
using sim::Valid;

namespace {

// Whether the control and the window it belongs to answer; when not, the
// time limit passes.
Reply Reach(Window control, uint32_t waitMs) {
    if (!Valid(control)) return Reply::Gone;
    Window top = control;
    while (sim::Info(top).parent != nullptr)
        top = sim::Info(top).parent;
    if (sim::IsAnswering(control) && sim::IsAnswering(top)) return Reply::Done;
    S().now += waitMs;
    return Reply::TimedOut;
}

int CopyOut(const std::string& text, char* out, int outSize) {
    size_t n = std::min(text.size(), size_t(outSize - 1));
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return int(n);
}

bool IsOwnWindow(Window window) { return sim::Info(window).thread == sim::kOwnThread; }

void Note(Window control, const std::string& what) {
    if (!IsOwnWindow(control)) {
        sim::Trace("control",
                   sim::Info(control).className + " \"" + sim::Info(control).title + "\" " + what);
    }
}

// The button styles that check themselves when pressed.
constexpr uint32_t kAutoCheckBox = 3;
constexpr uint32_t kAuto3State = 6;
constexpr uint32_t kAutoRadioButton = 9;

}  // namespace

intptr_t GetControlId(Window control) { return Valid(control) ? sim::Info(control).childId : 0; }

bool IsWindowEnabled(Window window) { return Valid(window) && sim::Info(window).enabled; }

uint64_t WindowIdOf(Window window) { return Valid(window) ? uint64_t(sim::IndexOf(window)) : 0; }

Window WindowFromId(uint64_t id) {
    if (id == 0 || id >= S().windows.size()) return nullptr;
    Window window = sim::HandleOf(size_t(id));
    return Valid(window) ? window : nullptr;
}

Reply ReadControlText(Window control, char* out, int outSize, int* length, uint32_t waitMs) {
    *length = 0;
    if (outSize <= 0) return Reply::Gone;
    out[0] = '\0';
    Reply reply = Reach(control, waitMs);
    if (reply != Reply::Done) return reply;
    *length = CopyOut(sim::Info(control).title, out, outSize);
    return Reply::Done;
}

Reply WriteControlText(Window control, const char* text, uint32_t waitMs) {
    Reply reply = Reach(control, waitMs);
    if (reply != Reply::Done) return reply;
    sim::Info(control).title = text;
    Note(control, std::string("set to \"") + text + "\"");
    return Reply::Done;
}

Reply PressButton(Window control, uint32_t waitMs) {
    Reply reply = Reach(control, waitMs);
    if (reply != Reply::Done) return reply;
    sim::SimWindow& w = sim::Info(control);
    // A greyed button takes no press, but answers the message.
    if (!w.enabled) return Reply::Done;
    w.presses += 1;
    uint32_t kind = w.style & 0xF;
    if (kind == kAutoCheckBox) w.checkState = w.checkState == 1 ? 0 : 1;
    if (kind == kAuto3State) w.checkState = (w.checkState + 1) % 3;
    if (kind == kAutoRadioButton) {
        for (sim::SimWindow& other : S().windows) {
            if (other.alive && other.parent == w.parent && (other.style & 0xF) == kAutoRadioButton)
                other.checkState = 0;
        }
        sim::Info(control).checkState = 1;
    }
    Note(control, "pressed");
    // The press's effect may remove the control itself.
    std::function<void()> action = sim::Info(control).onPress;
    if (action) action();
    return Reply::Done;
}

bool PostClick(Window control, int button, int32_t x, int32_t y, int count) {
    if (!Valid(control)) return false;
    if (!sim::IsAnswering(control)) return true;  // lost in a queue nobody reads
    sim::Info(control).clicks += count;
    static const char* const kButtons[] = {"left", "right", "middle"};
    Note(control, std::string(kButtons[button >= 0 && button <= 2 ? button : 0]) + " click x" +
                      std::to_string(count) + " at " + std::to_string(x) + "," + std::to_string(y));
    if (button == kButtonLeft && sim::Info(control).className == "Button") {
        for (int i = 0; i < count && Valid(control); ++i)
            PressButton(control, 0);
    }
    return true;
}

uint32_t ButtonKind(Window control) { return Valid(control) ? sim::Info(control).style & 0xF : 0; }

Reply GetCheckState(Window control, int32_t* state, uint32_t waitMs) {
    *state = 0;
    Reply reply = Reach(control, waitMs);
    if (reply == Reply::Done) *state = sim::Info(control).checkState;
    return reply;
}

Reply GetListCount(Window control, ListKind, int32_t* count, uint32_t waitMs) {
    *count = 0;
    Reply reply = Reach(control, waitMs);
    if (reply == Reply::Done) *count = int32_t(sim::Info(control).items.size());
    return reply;
}

Reply GetListItem(Window control, ListKind, int32_t index, char* out, int outSize,
                  uint32_t waitMs) {
    if (outSize <= 0) return Reply::Gone;
    out[0] = '\0';
    Reply reply = Reach(control, waitMs);
    if (reply != Reply::Done) return reply;
    const std::vector<std::string>& items = sim::Info(control).items;
    if (index < 0 || size_t(index) >= items.size()) return Reply::Gone;
    CopyOut(items[size_t(index)], out, outSize);
    return Reply::Done;
}

Reply GetListSelection(Window control, ListKind, int32_t* index, uint32_t waitMs) {
    *index = -1;
    Reply reply = Reach(control, waitMs);
    if (reply == Reply::Done) *index = sim::Info(control).selected;
    return reply;
}

Reply SelectListItem(Window control, ListKind, int32_t index, uint32_t waitMs) {
    Reply reply = Reach(control, waitMs);
    if (reply != Reply::Done) return reply;
    sim::SimWindow& w = sim::Info(control);
    if (index < 0 || size_t(index) >= w.items.size()) return Reply::Gone;
    w.selected = index;
    w.selectionNotices += 1;
    // A combo box shows the chosen item in its field.
    if (w.className == "ComboBox") w.title = w.items[size_t(index)];
    Note(control, "item " + std::to_string(index) + " chosen");
    return Reply::Done;
}

bool PostCharacter(Window control, uint16_t character) {
    if (!Valid(control)) return false;
    if (!sim::IsAnswering(control)) return true;
    std::string& text = sim::Info(control).title;
    // The characters an edit control takes: Backspace removes the last one,
    // Enter ends the line, others are typed (outside one byte: a '?').
    if (character == 8) {
        if (!text.empty()) text.pop_back();
    } else if (character == '\r') {
        text += "\r\n";
    } else if (character >= 32 || character == '\t') {
        text += character < 256 ? char(character) : '?';
    }
    return true;
}

bool PostKey(Window control, uint8_t virtualKey, bool release) {
    if (!Valid(control)) return false;
    if (!sim::IsAnswering(control)) return true;
    sim::Info(control).postedKeys.push_back(uint32_t(virtualKey) | (release ? 0x100u : 0u));
    // The receiver's message loop makes characters of the keys that type
    // one, as the system's translation does.
    if (!release &&
        (virtualKey == 0x08 || virtualKey == 0x09 || virtualKey == 0x0D || virtualKey == 0x20)) {
        PostCharacter(control, virtualKey);
    }
    return true;
}

Reply FocusControl(Window control, uint32_t waitMs) {
    Reply reply = Reach(control, waitMs);
    if (reply != Reply::Done) return reply;
    if (!sim::Info(control).enabled) return Reply::Gone;
    Window top = control;
    while (sim::Info(top).parent != nullptr)
        top = sim::Info(top).parent;
    sim::Info(top).focusChild = control;
    if (IsOwnWindow(control)) S().focus = control;
    Note(control, "focused");
    return Reply::Done;
}

}  // namespace platform
