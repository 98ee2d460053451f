// The control finder: one walk over a window's children, in the system's
// enumeration order, for every form of control name.
#include "window/control_finder.h"

#include <string.h>

#include "lang/text.h"
#include "platform/desktop.h"
#include "platform/timing.h"
#include "platform/window_info.h"

namespace {

struct Walk {
    const ControlName* name;
    const char* className;    // ClassInstance: the class part being tried
    int32_t instance;         // the instance asked for
    int32_t seen;             // controls of the class met so far
    platform::Window target;  // ControlInstanceName: the control to number
    uint32_t start, waitMs;
    bool countAll;
    ControlSearch result;
};

char classBuffer[256];
char textBuffer[kMaxText];

bool Matched(Walk* walk, platform::Window control) {
    if (walk->result.matches == 0) walk->result.control = control;
    walk->result.matches += 1;
    walk->result.reply = platform::Reply::Done;
    return walk->countAll;
}

bool VisitControl(platform::Window control, void* context) {
    Walk* walk = static_cast<Walk*>(context);
    const ControlName& name = *walk->name;
    if (name.form == ControlForm::Id) {
        if (int64_t(platform::GetControlId(control)) != name.id) return true;
        return Matched(walk, control);
    }
    if (name.form == ControlForm::ClassInstance) {
        platform::GetWindowClassName(control, classBuffer, sizeof classBuffer);
        if (strcmp(classBuffer, walk->className) != 0) return true;
        walk->seen += 1;
        if (walk->target != nullptr) return control != walk->target;
        if (walk->seen != walk->instance) return true;
        return Matched(walk, control);
    }
    // Class and text: the text first, since it is read anyway and most
    // controls fail on it; the class is read only for a text that matches.
    uint32_t spent = platform::TickCount() - walk->start;
    if (spent >= walk->waitMs) {
        walk->result.reply = platform::Reply::TimedOut;
        return false;
    }
    int length = 0;
    platform::Reply reply = platform::ReadControlText(control, textBuffer, sizeof textBuffer,
                                                      &length, walk->waitMs - spent);
    if (reply == platform::Reply::TimedOut) {
        walk->result.reply = reply;
        return false;
    }
    if (reply != platform::Reply::Done || !ControlTextMatches(textBuffer, name.text)) return true;
    platform::GetWindowClassName(control, classBuffer, sizeof classBuffer);
    if (strcmp(classBuffer, name.className) != 0) return true;
    return Matched(walk, control);
}

}  // namespace

ControlSearch FindControl(platform::Window window, const ControlName& name, uint32_t waitMs,
                          bool countAll) {
    Walk walk = {&name,  nullptr,  0,
                 0,      nullptr,  platform::TickCount(),
                 waitMs, countAll, {nullptr, platform::Reply::Gone, 0}};
    if (name.form == ControlForm::Invalid || !platform::IsWindowAlive(window)) return walk.result;
    if (name.form != ControlForm::ClassInstance) {
        platform::EnumerateChildWindows(window, VisitControl, &walk);
        return walk.result;
    }
    // The class ends where the number begins; of the ways to cut the name,
    // the longest class is tried first ("SysListView321" is SysListView32's
    // first before it is SysListView3's 21st).
    char className[256];
    size_t length = strlen(name.className);
    for (size_t cut = length - 1; cut > 0; --cut) {
        char digit = name.className[cut];
        if (digit < '0' || digit > '9') break;
        if (digit == '0') continue;  // no instance number begins with 0
        memcpy(className, name.className, cut);
        className[cut] = '\0';
        int32_t instance = 0;
        if (!SplitClassInstance(name.className, className, &instance)) continue;
        walk.className = className;
        walk.instance = instance;
        walk.seen = 0;
        platform::EnumerateChildWindows(window, VisitControl, &walk);
        if (walk.result.matches > 0) return walk.result;
    }
    return walk.result;
}

int ControlInstanceName(platform::Window window, platform::Window control, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    char className[256];
    if (platform::GetWindowClassName(control, className, sizeof className) == 0) return 0;
    ControlName name = {ControlForm::ClassInstance, "", nullptr, 0};
    Walk walk = {&name, className, 0, 0, control, 0, 0, false, {nullptr, platform::Reply::Gone, 0}};
    bool found = false;
    struct Finder {
        static bool Visit(platform::Window child, void* context) {
            Walk* w = static_cast<Walk*>(context);
            if (child == w->target) w->result.matches = 1;
            return VisitControl(child, context);
        }
    };
    platform::EnumerateChildWindows(window, Finder::Visit, &walk);
    found = walk.result.matches == 1;
    if (!found) return 0;
    char number[12];
    FormatDecimal(walk.seen, number);
    CopyText(out, size_t(outSize), className);
    AppendText(out, size_t(outSize), number);
    return int(strlen(out));
}
