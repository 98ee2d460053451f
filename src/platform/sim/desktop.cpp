// The sim's windows as the core sees them.
#include <string.h>

#include <algorithm>

#include "platform/desktop.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace platform {

using sim::S;
using sim::Valid;

// Answers window calls from the simulated desktop's shared state: the window records, their
// stacking order, the foreground window, and a clock that a forced close moves forward. Most calls
// first reject a handle that is no longer valid, and those that need the window's cooperation also
// ask whether it still answers. A posted message is queued for a window with a handler; for other
// windows it is logged and acted on at once. Enumerating, posting and closing can each remove a
// window, so a handle must be checked again afterwards.
void EnumerateTopWindows(WindowVisitor visit, void* context) {
    // A copy: a visitor may close windows while the walk goes on.
    std::vector<Window> order = S().zOrder;
    for (Window w : order) {
        // The copy can still name a window that an earlier visit removed.
        if (!Valid(w)) continue;
        sim::NoteEnumerated(w);  // a window told to vanish is gone from here on
        // The visitor gets the handle even when the line above has just removed its window, so its
        // own calls must cope with an invalid one.
        if (!visit(w, context)) return;
    }
}

// Children in creation order, each followed by its own children.
static bool VisitChildren(Window parent, WindowVisitor visit, void* context) {
    // Going by index and reading the size again each round keeps the walk sound when a visitor
    // adds windows. Slot 0 is never visited.
    for (size_t i = 1; i < S().windows.size(); ++i) {
        Window w = sim::HandleOf(i);
        if (!Valid(w) || S().windows[i].parent != parent) continue;
        if (!visit(w, context)) return false;
        // A false from any depth passes up through every level, so one refusal ends the whole
        // walk.
        if (!VisitChildren(w, visit, context)) return false;
    }
    return true;
}

void EnumerateChildWindows(Window parent, WindowVisitor visit, void* context) {
    if (Valid(parent)) VisitChildren(parent, visit, context);
}

// Returns the length copied, without the terminator: "Notepad" with outSize 5 gives "Note" and 4.
// A result of 0 can mean an empty title, an invalid window or a control that may not be read.
int GetWindowTitle(Window window, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    if (!Valid(window)) return 0;
    // The controls of a program with higher rights cannot be read.
    Window top = window;
    // The rights are looked up on the outermost ancestor, so a control nested several levels deep
    // is refused too, while the top window's own title stays readable.
    while (sim::Info(top).parent != nullptr)
        top = sim::Info(top).parent;
    if (top != window && sim::Info(top).higherRights) return 0;
    const std::string& title = sim::Info(window).title;
    size_t n = std::min(title.size(), size_t(outSize - 1));
    memcpy(out, title.data(), n);
    out[n] = '\0';
    return int(n);
}

bool SetWindowTitle(Window window, const char* title) {
    if (!Valid(window) || !sim::IsAnswering(window)) return false;
    sim::SimWindow& w = sim::Info(window);
    w.title = title;
    if (w.thread == sim::kOwnThread) sim::NoteOwnTitle(window, title);
    return true;
}

bool IsWindowShown(Window window) {
    if (!Valid(window)) return false;
    // A child is shown only while its parents are.
    for (Window w = window; w != nullptr; w = sim::Info(w).parent) {
        if (!sim::Info(w).visible) return false;
    }
    return true;
}

bool IsWindowMinimized(Window window) { return Valid(window) && sim::Info(window).minimized; }
bool IsWindowAlive(Window window) { return Valid(window); }

// The result tells whether the window was visible before, not whether the call worked; an invalid
// or silent window also gives false.
bool ShowWindowAs(Window window, int showCode) {
    if (!Valid(window) || !sim::IsAnswering(window)) return false;
    sim::SimWindow& w = sim::Info(window);
    bool wasVisible = w.visible;
    if (w.thread != sim::kOwnThread) {
        static const char* const kShows[] = {"hidden", "shown normal", "", "maximized", "",
                                             "shown",  "minimized",    "", "",          "restored"};
        // Codes outside 0 to 9 must not index the table; they and the blank entries are traced as
        // "shown".
        const char* how = showCode >= 0 && showCode <= 9 ? kShows[showCode] : "";
        sim::Trace("window", "\"" + w.title + "\" " + (how[0] ? how : "shown"));
    }
    bool wasMinimized = w.minimized;
    bool wasMaximized = w.maximized;
    switch (showCode) {
        case kShowHide: w.visible = false; break;
        case kShowMinimize:
            w.visible = true;
            w.minimized = true;
            w.maximized = false;
            break;
        case kShowMaximized:
            w.visible = true;
            w.minimized = false;
            w.maximized = true;
            break;
        case kShowRestore:
        case kShowNormal:
            w.visible = true;
            w.minimized = false;
            w.maximized = false;
            break;
        // Other codes only make the window visible; a minimized or maximized window stays so.
        default: w.visible = true; break;
    }
    // Like the system, a change of the size kind reaches the window's handler.
    uintptr_t kind = kSizeRestored;
    // Compared with the flags saved before the switch, so maximizing a window that is already
    // maximized delivers no message.
    bool changed = false;
    if (w.minimized && !wasMinimized) {
        kind = kSizeMinimized;
        changed = true;
    } else if (w.maximized && !wasMaximized) {
        kind = kSizeMaximized;
        changed = true;
    } else if (!w.minimized && !w.maximized && (wasMinimized || wasMaximized)) {
        changed = true;
    }
    if (changed) {
        int32_t width = w.rect.right - w.rect.left;
        int32_t height = w.rect.bottom - w.rect.top;
        // Height goes in the high 16 bits and width in the low 16: 640 by 480 gives 480 * 65536 +
        // 640 = 31457920.
        intptr_t size = kind == kSizeMinimized ? 0 : intptr_t((height << 16) | (width & 0xFFFF));
        intptr_t result = 0;
        sim::Deliver(window, kMsgSize, kind, size, &result);
    }
    return wasVisible;
}

bool GetWindowRectangle(Window window, Rect* rect) {
    if (!Valid(window)) return false;
    // Like the system, a child's rectangle is told in screen coordinates.
    *rect = sim::Info(window).rect;
    // Each ancestor's origin is added in turn: a child at (10, 20) in a top window at (100, 50) is
    // reported at (110, 70). Both corners shift alike, so the size is kept.
    for (Window p = sim::Info(window).parent; p != nullptr; p = sim::Info(p).parent) {
        const Rect& origin = sim::Info(p).rect;
        *rect = {rect->left + origin.left, rect->top + origin.top, rect->right + origin.left,
                 rect->bottom + origin.top};
    }
    return true;
}

// A child's x and y are relative to its parent, so a rectangle from GetWindowRectangle must be
// converted before it is passed here.
bool MoveWindowTo(Window window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Valid(window) || !sim::IsAnswering(window)) return false;
    if (sim::Info(window).thread != sim::kOwnThread) {
        sim::Trace("window", "\"" + sim::Info(window).title + "\" moved to " + std::to_string(x) +
                                 "," + std::to_string(y) + " size " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
    // Coordinates wrap modulo 2^32 (the system itself keeps them in range).
    sim::Info(window).rect = {x, y, int32_t(uint32_t(x) + uint32_t(width)),
                              int32_t(uint32_t(y) + uint32_t(height))};
    return true;
}

// The stored handle may outlive its window, in which case null is returned.
Window GetForegroundWin() { return Valid(S().foreground) ? S().foreground : nullptr; }

bool SetForegroundWin(Window window) {
    if (!Valid(window) || sim::Info(window).parent != nullptr) return false;
    // A positive count is used up by refusals: 2 refuses two calls and lets the third through. A
    // negative count never changes, so it refuses every call.
    if (S().foregroundRefusals != 0) {
        if (S().foregroundRefusals > 0) S().foregroundRefusals -= 1;
        return false;
    }
    sim::SetForeground(window);
    sim::Trace("window", "\"" + sim::Info(window).title + "\" activated");
    return true;
}

// Changes the stacking order only; the foreground window stays as it is.
bool BringWindowToFront(Window window) {
    if (!Valid(window)) return false;
    auto& z = S().zOrder;
    auto it = std::find(z.begin(), z.end(), window);
    if (it == z.end()) return false;
    z.erase(it);
    z.insert(z.begin(), window);
    return true;
}

Window GetDesktopWin() { return S().desktop; }

// Searches from the front, so the frontmost match wins. A null argument matches anything;
// otherwise the whole text must be equal, including case.
Window FindTopWindow(const char* className, const char* title) {
    for (Window w : S().zOrder) {
        const sim::SimWindow& info = sim::Info(w);
        if (className != nullptr && info.className != className) continue;
        if (title != nullptr && info.title != title) continue;
        return w;
    }
    return nullptr;
}

bool PostWindowMessage(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!Valid(window)) return false;
    if (!sim::IsAnswering(window)) return true;  // it waits in a queue nobody reads
    if (sim::Info(window).handler != nullptr) {
        S().queue.push_back({window, message, wparam, lparam});
    } else {
        sim::AppendToLog(S().foreign, sim::MessageRecord{window, message, wparam, lparam, S().now});
        // The message is logged before this, so a close that succeeds is still on record. The
        // return is needed because the trace below reads the window's title.
        if (message == kMsgClose && sim::CloseOnRequest(window)) return true;
        sim::Trace("window", "\"" + sim::Info(window).title + "\" (" + sim::Info(window).className +
                                 ") gets message " + std::to_string(message) + " " +
                                 std::to_string(wparam));
    }
    return true;
}

}  // namespace platform

namespace sim {

bool CloseOnRequest(Window window) {
    if (!Valid(window) || Info(window).stubborn || !IsAnswering(window)) return false;
    // Traced first, while the window's record can still supply the title.
    Trace("window", "\"" + Info(window).title + "\" closes");
    RemoveWindow(window);
    return true;
}

}  // namespace sim

namespace platform {

uint32_t WindowThread(Window window) { return Valid(window) ? sim::Info(window).thread : 0; }

uint32_t CurrentThread() { return sim::kOwnThread; }

bool AttachThreadInputs(uint32_t from, uint32_t to, bool attach) {
    // Every request is logged, even one that names the same thread twice and so returns false.
    sim::AppendToLog(S().attachments, sim::Attachment{from, to, attach});
    return from != to;
}

void CloseWindowForcibly(Window window, uint32_t ms, bool (*keepWaiting)()) {
    if (!Valid(window)) return;
    // The program's own window gets the close message directly and its handler decides; nothing is
    // forced on it.
    if (sim::Info(window).handler != nullptr && sim::IsAnswering(window)) {
        SendWindowMessage(window, kMsgClose, 0, 0);
        return;
    }
    // A busy window holds the caller until it answers or the time-out ends;
    // one that does not answer at all, for the whole time-out.
    uint32_t delay = sim::IsAnswering(window) ? sim::Info(window).answerDelay : UINT32_MAX;
    // The shorter time counts: an answer delay of 200 with a time-out of 500 waits 200 ms, while a
    // silent window waits the full 500. The 64-bit sum keeps a large time-out from wrapping.
    uint64_t end = S().now + std::min<uint64_t>(delay, ms);
    while (S().now < end) {
        // Asked before every step; a false abandons the close and leaves the window open.
        if (keepWaiting != nullptr && !keepWaiting()) return;
        // The last step is cut to fit, so 120 ms passes as 50, 50 and 20.
        S().now += std::min<uint64_t>(50, end - S().now);
    }
    // The callback may have removed the window during the wait.
    if (!Valid(window)) return;
    sim::SimWindow& w = sim::Info(window);
    // Answered in time, another program's window closes as asked, unless
    // it holds out; then its program is ended, with exit code 1, as the
    // system's termination gives it.
    if (w.handler == nullptr && delay <= ms && sim::CloseOnRequest(window)) return;
    sim::Trace("window", "\"" + w.title + "\" closed by force");
    sim::AppendToLog(S().forceClosed, w.title);
    for (sim::Child& child : S().children) {
        // A child that has already ended keeps its own end time and exit code.
        if (child.window != window || child.endsAt <= S().now) continue;
        child.endsAt = S().now;
        child.exitCode = 1;
    }
    sim::RemoveWindow(window);
}

}  // namespace platform
