// The program's own windows on the sim: classes with core handlers, timers
// on the virtual clock, and a message loop that jumps the clock from one
// expiry to the next instead of waiting.
#include <algorithm>

#include "platform/own_windows.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"
#include "resources/resource_ids.h"

namespace {

// The system raises shorter timer intervals to this many milliseconds.
constexpr uint64_t kShortestTimer = 10;

// The classes of the system's own controls.
const char* const kControlClasses[] = {"Button",        "ComboBox",      "Edit",
                                       "ListBox",       "MDIClient",     "ScrollBar",
                                       "SysListView32", "SysTreeView32", "Static"};

struct ClassEntry {
    std::string name;
    platform::MessageHandler handler;
};
std::vector<ClassEntry>& Classes() {
    static std::vector<ClassEntry> classes;
    return classes;
}

void DefaultHandling(platform::Window w, uint32_t message) {
    if (message == platform::kMsgClose) platform::DestroyWindowNow(w);
}

intptr_t DeliverOrDefault(platform::Window w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    intptr_t result = 0;
    if (!sim::Deliver(w, message, wparam, lparam, &result)) DefaultHandling(w, message);
    return result;
}

// The scheduled action that comes first (end() when there is none).
std::vector<sim::Scheduled>::iterator NextScheduled() {
    auto& scheduled = sim::S().scheduled;
    return std::min_element(
        scheduled.begin(), scheduled.end(),
        [](const sim::Scheduled& a, const sim::Scheduled& b) { return a.time < b.time; });
}

}  // namespace

namespace platform {

using sim::S;

bool RegisterWindowClass(const char* className, MessageHandler handler) {
    for (const ClassEntry& c : Classes()) {
        // Already registered, as on Windows, where class names compare
        // without regard to case.
        if (sim::SameNoCase(c.name, className)) return false;
    }
    Classes().push_back({className, handler});
    return true;
}

Window CreateWindowFrom(const WindowParams& params) {
    if (sim::Failing(sim::Service::WindowCreate)) return nullptr;
    if (!S().failingClass.empty() && S().failingClass == params.className) return nullptr;
    sim::SimWindow w;
    w.className = params.className;
    w.title = params.title != nullptr ? params.title : "";
    w.style = params.style;
    w.exStyle = params.exStyle;
    w.visible = (params.style & kStyleVisible) != 0;
    w.enabled = (params.style & kStyleDisabled) == 0;
    w.thread = sim::kOwnThread;
    w.childId = params.childId;
    bool child = (params.style & kStyleChild) != 0;
    (child ? w.parent : w.owner) = params.parent;
    int32_t x = params.x == kDefaultPosition ? 40 : params.x;
    int32_t y = params.y == kDefaultPosition ? 40 : params.y;
    int32_t width = params.width == kDefaultPosition ? 400 : params.width;
    int32_t height = params.height == kDefaultPosition ? 300 : params.height;
    w.rect = {x, y, x + width, y + height};
    bool known = false;
    for (const ClassEntry& c : Classes()) {
        if (!sim::SameNoCase(c.name, params.className)) continue;
        w.handler = c.handler;
        known = true;
    }
    // The system's control classes have no core handler; any other class
    // that was never registered makes no window.
    for (const char* control : kControlClasses) {
        known = known || sim::SameNoCase(control, params.className);
    }
    if (!known) return nullptr;
    Window handle = sim::NewWindow(w);
    intptr_t result = 0;
    if (sim::Deliver(handle, kMsgCreate, 0, 0, &result) && result == -1) {
        sim::RemoveWindow(handle);
        return nullptr;
    }
    return handle;
}

void DestroyWindowNow(Window window) {
    if (!sim::Valid(window)) return;
    intptr_t result = 0;
    sim::Deliver(window, kMsgDestroy, 0, 0, &result);
    sim::RemoveWindow(window);
}

void ArmTimer(Window window, uint32_t id, int32_t ms) {
    if (!sim::Valid(window)) return;
    auto& timers = S().timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(),
                       [&](const sim::Timer& t) { return t.window == window && t.id == id; }),
        timers.end());
    if (ms < 0) {
        // Due at once: posted, as on Windows.
        PostWindowMessage(window, kMsgTimer, id, 0);
        return;
    }
    // The system's timers wait at least 10 ms.
    uint64_t interval = uint64_t(ms) < kShortestTimer ? kShortestTimer : uint64_t(ms);
    timers.push_back({window, id, S().now + interval, interval});
}

void StopTimer(Window window, uint32_t id) {
    auto& timers = S().timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(),
                       [&](const sim::Timer& t) { return t.window == window && t.id == id; }),
        timers.end());
}

}  // namespace platform

int64_t sim::TimerDueAt(Window window, uint32_t id) {
    for (const sim::Timer& t : S().timers)
        if (t.window == window && t.id == id) return int64_t(t.due);
    return -1;
}

namespace platform {

int RunMessageLoop() {
    sim::State& s = S();
    s.timeLimitReached = false;
    for (;;) {
        if (s.quitPosted) {
            s.quitPosted = false;
            return s.quitCode;
        }
        // A run past its bound of key and mouse events or of lines ends as
        // one past its time limit does.
        if (sim::PastCountBounds()) {
            s.timeLimitReached = true;
            return -1;
        }
        if (!s.queue.empty()) {
            sim::Posted m = s.queue.front();
            s.queue.pop_front();
            DeliverOrDefault(m.window, m.message, m.wparam, m.lparam);
            continue;
        }
        // The earliest timer; of two due at once, the one armed first.
        auto next = std::min_element(
            s.timers.begin(), s.timers.end(),
            [](const sim::Timer& a, const sim::Timer& b) { return a.due < b.due; });
        // A scheduled action due no later than that timer goes first.
        auto action = NextScheduled();
        if (action != s.scheduled.end() && (next == s.timers.end() || action->time <= next->due) &&
            action->time <= s.timeLimit) {
            if (action->time > s.now) s.now = action->time;
            std::function<void()> run = std::move(action->action);
            s.scheduled.erase(action);
            run();
            continue;
        }
        // With no timer left nothing would ever happen: the clock would
        // pass any limit as well.
        if (next == s.timers.end() || next->due > s.timeLimit) {
            s.timeLimitReached = true;
            return -1;
        }
        sim::Timer fired = *next;
        if (fired.due > s.now) s.now = fired.due;
        // A system timer keeps running until it is stopped.
        next->due = s.now + fired.interval;
        DeliverOrDefault(fired.window, kMsgTimer, fired.id, 0);
    }
}

void QuitMessageLoop(int code) {
    S().quitPosted = true;
    S().quitCode = code;
}

bool TakeEndRequest(Window window, bool closeAllowed) {
    sim::State& s = S();
    // A blocking step that runs past the run's bounds is ended as the user
    // would end it: it stops and the program ends, the limit reached.
    if (sim::PastRunBounds()) {
        s.timeLimitReached = true;
        return true;
    }
    // Other programs and the user go on acting while the program is busy.
    for (;;) {
        auto due = NextScheduled();
        if (due == s.scheduled.end() || due->time > s.now) break;
        std::function<void()> run = std::move(due->action);
        s.scheduled.erase(due);
        run();
    }
    auto posted = [&](uint32_t message) {
        return std::find_if(s.queue.begin(), s.queue.end(), [&](const sim::Posted& m) {
            return m.window == window && m.message == message &&
                   (message != kMsgCommand || (m.wparam & 0xFFFF) == ID_TRAY_EXIT);
        });
    };
    for (auto tray = posted(kMsgTrayCallback); tray != s.queue.end();
         tray = posted(kMsgTrayCallback)) {
        sim::Posted m = *tray;
        s.queue.erase(tray);
        DeliverOrDefault(m.window, m.message, m.wparam, m.lparam);
    }
    auto request = posted(kMsgCommand);
    if (request == s.queue.end() && closeAllowed) request = posted(kMsgClose);
    if (request == s.queue.end()) return false;
    s.queue.erase(request);
    return true;
}

void NoteLineRun(int32_t lineNumber, const char* text) {
    ++S().linesRun;
    if (S().traceSink == nullptr) return;  // nobody watching: nothing to build
    sim::Trace("line", std::to_string(lineNumber) + ": " + text);
}

void NoteNoWindowMatched(const char* title, const char* text) {
    if (S().traceSink == nullptr) return;
    std::string what = std::string("no window matches \"") + title + "\"";
    if (text[0] != '\0') what += std::string(" with the text \"") + text + "\"";
    sim::Trace("window", what + ": the command did nothing");
}

void NoteBranch(int32_t lineNumber, bool entered) {
    if (S().traceSink == nullptr) return;
    sim::Trace("branch", std::to_string(lineNumber) +
                             (entered ? ": its block runs" : ": its block is skipped"));
}

intptr_t SendWindowMessage(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!sim::Valid(window)) return 0;
    if (sim::Info(window).handler == nullptr) {
        sim::AppendToLog(S().foreign, sim::MessageRecord{window, message, wparam, lparam, S().now});
        if (message == kMsgClose) sim::CloseOnRequest(window);
        return 0;
    }
    return DeliverOrDefault(window, message, wparam, lparam);
}

}  // namespace platform
