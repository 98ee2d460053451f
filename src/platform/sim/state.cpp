// The sim's desktop: windows, z-order, the foreground window and the test API.
#include "platform/sim/state.h"
#include "platform/sim/faults.h"

#include <algorithm>

namespace sim {

// Keeps the whole simulated desktop in one State object, built on first use, which the functions
// here read and change. A window's handle is its index in the windows vector, and slots are marked
// dead rather than erased, so an old handle never comes to name a newer window until Reset starts
// the numbering again. Reset creates the desktop and taskbar windows, so it has to run before a
// test relies on them. Lookups go through Valid first, which lets stale or null handles fall
// through quietly.
State& S() {
    static State state;
    return state;
}

bool Valid(Window w) {
    size_t i = IndexOf(w);
    return i > 0 && i < S().windows.size() && S().windows[i].alive;
}

// A window without a parent enters the z-order at the front; children stay out of it. The desktop
// window itself is made while `desktop` is still null, which keeps it out too.
Window NewWindow(const SimWindow& w) {
    State& s = S();
    if (s.windows.empty()) s.windows.resize(1);  // handle 0 stays unused
    s.windows.push_back(w);
    s.windows.back().alive = true;
    Window handle = HandleOf(s.windows.size() - 1);
    if (w.parent == nullptr && s.desktop != nullptr) s.zOrder.insert(s.zOrder.begin(), handle);
    return handle;
}

// False with `result` untouched when the window is dead or has no handler; otherwise the handler's
// own answer is passed back.
bool Deliver(Window w, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    if (!Valid(w) || S().windows[IndexOf(w)].handler == nullptr) return false;
    return S().windows[IndexOf(w)].handler(w, message, wparam, lparam, result);
}

// Kept outside State because another thread may set it while the plain fields of State are in use.
std::atomic<bool> stopRequested{false};

void RequestStop() { stopRequested.store(true); }
bool StopRequested() { return stopRequested.load(); }

void Reset() {
    // Assigning a fresh State below does not reach this flag, so it is cleared by hand.
    stopRequested.store(false);
    State& s = S();
    TraceSink sink = s.traceSink;  // the watcher stays
    s = State();
    s.traceSink = sink;
    ResetFaults();
    SetMemoryLimit(0);
    SimWindow desktop;
    desktop.className = "#32769";
    desktop.visible = true;
    desktop.rect = {0, 0, 1024, 768};
    desktop.thread = 3;
    s.desktop = NewWindow(desktop);
    s.zOrder.clear();  // the desktop window is not one of the top-level windows
    SimWindow taskbar;
    taskbar.className = "Shell_TrayWnd";
    taskbar.visible = true;
    taskbar.rect = {0, 738, 1024, 768};
    taskbar.thread = 3;
    s.taskbar = NewWindow(taskbar);
    s.zOrder.push_back(s.taskbar);
}

uint64_t Now() { return S().now; }
void Advance(uint64_t ms) { S().now += ms; }
void SetTimeLimit(uint64_t ms) { S().timeLimit = ms; }
bool TimeLimitReached() { return S().timeLimitReached; }
void SetEventLimit(uint64_t events) { S().inputEventLimit = events; }
uint64_t InputEventCount() { return S().inputEvents; }
void SetLineLimit(uint64_t lines) { S().lineLimit = lines; }
uint64_t LinesRunCount() { return S().linesRun; }
uint64_t BytesWrittenCount() { return S().bytesWritten; }
bool WriteLimitReached() { return S().writeLimitReached; }
// The count restarts with the bound because TakeWriteBudget subtracts unsigned numbers: with 500
// bytes counted and a new bound of 100, 100 - 500 would wrap to a huge allowance.
void SetWriteLimit(uint64_t bytes) {
    S().writeLimit = bytes;
    S().bytesWritten = 0;
    S().writeLimitReached = false;
}
void FailWindowCreation(const char* className) { S().failingClass = className; }
void SetBoxAnswerer(BoxAnswerer answerer) { S().boxAnswerer = std::move(answerer); }

// Actions are stored in call order, not sorted by time.
void At(uint64_t time, std::function<void()> action) {
    S().scheduled.push_back({time, std::move(action)});
}

void QueueBoxReply(int reply) { S().boxReplies.push_back(reply); }
const std::vector<BoxRecord>& Boxes() { return S().boxes; }

Window AddWindow(const char* className, const char* title, bool visible, uint32_t thread) {
    SimWindow w;
    w.className = className;
    w.title = title;
    w.visible = visible;
    w.thread = thread;
    w.rect = {100, 100, 600, 400};
    return NewWindow(w);
}

Window AddChild(Window parent, const char* className, const char* text, bool visible) {
    SimWindow w;
    w.className = className;
    w.title = text;
    w.visible = visible;
    w.parent = parent;
    // A child belongs to its parent's thread; 2 is also AddWindow's default thread.
    w.thread = Valid(parent) ? S().windows[IndexOf(parent)].thread : 2;
    return NewWindow(w);
}

Window AddControl(Window parent, const char* className, const char* text, intptr_t id) {
    Window control = AddChild(parent, className, text, true);
    if (control == nullptr) return nullptr;
    Info(control).childId = id;
    Info(control).rect = {10, 10, 90, 30};
    return control;
}

void RemoveWindow(Window window) {
    State& s = S();
    if (!Valid(window)) return;
    // Children go first, each call removing its own descendants. Walking by index is sound because
    // removal never shrinks the vector.
    for (size_t i = 1; i < s.windows.size(); ++i) {
        if (s.windows[i].alive && s.windows[i].parent == window) RemoveWindow(HandleOf(i));
    }
    s.windows[IndexOf(window)].alive = false;
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), window), s.zOrder.end());
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [window](const Timer& t) { return t.window == window; }),
                   s.timers.end());
    // No other window is promoted: the foreground stays null until something sets it.
    if (s.foreground == window) s.foreground = nullptr;
}

// The reference points into the windows vector, so creating a window may invalidate it; fetch it
// again afterwards.
SimWindow& Info(Window window) {
    static SimWindow gone;
    if (!Valid(window)) {
        // Cleared at each miss, so values written through a dead handle do not show up in the next
        // lookup.
        gone = SimWindow();
        return gone;
    }
    return S().windows[IndexOf(window)];
}

Window Taskbar() { return S().taskbar; }

void SetForeground(Window window) {
    State& s = S();
    if (!Valid(window)) return;
    s.foreground = window;
    auto it = std::find(s.zOrder.begin(), s.zOrder.end(), window);
    // A child window can become the foreground window, but it has no z-order entry to move.
    if (it != s.zOrder.end()) {
        s.zOrder.erase(it);
        s.zOrder.insert(s.zOrder.begin(), window);
    }
}

const std::vector<MessageRecord>& ForeignMessages() { return S().foreign; }
const std::vector<TitleRecord>& OwnTitles() { return S().ownTitles; }

void NoteOwnTitle(Window window, const char* title) {
    State& s = S();
    s.ownTitles.push_back({window, title, s.now});
    s.ownTitleBytes += s.ownTitles.back().text.size();
    if (s.ownTitles.size() < kTitleHistoryRecords && s.ownTitleBytes < kTitleHistoryBytes) return;
    // At 20000 records this drops the oldest 10000. A single oversized text survives, since 1 / 2
    // is 0.
    size_t drop = s.ownTitles.size() / 2;
    // The byte count must be reduced before the erase, while the dropped texts can still be
    // measured.
    for (size_t i = 0; i < drop; ++i)
        s.ownTitleBytes -= s.ownTitles[i].text.size();
    s.ownTitles.erase(s.ownTitles.begin(), s.ownTitles.begin() + ptrdiff_t(drop));
}

const std::vector<Attachment>& Attachments() { return S().attachments; }
const std::vector<std::string>& ForceClosed() { return S().forceClosed; }
void RefuseForeground(int times) { S().foregroundRefusals = times; }
void SetStubborn(Window window, bool stubborn) {
    if (Valid(window)) S().windows[IndexOf(window)].stubborn = stubborn;
}

void SetTraceSink(TraceSink sink) { S().traceSink = sink; }
TraceSink CurrentTraceSink() { return S().traceSink; }
void Trace(const char* kind, const std::string& text) {
    if (S().traceSink != nullptr) S().traceSink(kind, text);
}

}  // namespace sim
