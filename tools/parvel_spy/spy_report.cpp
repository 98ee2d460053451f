// Gathering and writing the spy's report.
#include "tools/parvel_spy/spy_report.h"

#include <stdio.h>

#include "lang/text.h"

namespace spy {

namespace {

std::string Read(int (*reader)(platform::Window, char*, int), platform::Window window) {
    static char buffer[kMaxText];
    reader(window, buffer, sizeof buffer);
    return buffer;
}

ControlInfo Control(platform::Window child) {
    ControlInfo info;
    info.className = Read(platform::GetWindowClassName, child);
    info.text = Read(platform::GetWindowTitle, child);
    info.visible = platform::IsWindowShown(child);
    platform::GetWindowRectangle(child, &info.rect);
    return info;
}

bool TakeControl(platform::Window child, void* context) {
    static_cast<std::vector<ControlInfo>*>(context)->push_back(Control(child));
    return true;
}

void Fill(SpyReport* r, platform::Window window, platform::Window skip) {
    r->window = window;
    r->title = Read(platform::GetWindowTitle, window);
    r->className = Read(platform::GetWindowClassName, window);
    r->program = Read(platform::GetWindowProgramName, window);
    platform::GetWindowRectangle(window, &r->rect);
    r->visible = platform::IsWindowShown(window);
    r->minimized = platform::IsWindowMinimized(window);
    r->maximized = platform::IsWindowMaximized(window);
    r->higherRights = platform::WindowHasHigherRights(window);
    platform::EnumerateChildWindows(window, TakeControl, &r->controls);
    r->byStart = ShortestWindowLine(window, 1, skip);
    r->byFragment = ShortestWindowLine(window, 2, skip);
}

// Text shown in quotes on one line: line ends and tabs as \r \n \t, and
// long texts cut with an ellipsis.
std::string Quoted(const std::string& text) {
    const size_t kShown = 120;
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < kShown; ++i) {
        char c = text[i];
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    out += text.size() > kShown ? "\"..." : "\"";
    return out;
}

std::string Number(int32_t value) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return buffer;
}

std::string Windows(int32_t count) { return Number(count) + (count == 1 ? " window" : " windows"); }

void AddLineBlock(std::string* out, const WindowLine& line, const char* what) {
    const char* eol = "\r\n";
    std::string note = std::string("; ") + what + ": matches " + Windows(line.count) + " now";
    if (line.count != 1 || !line.picksTarget) note += ", not this window alone";
    *out += note + eol;
    if (line.detectHidden) *out += std::string("DetectHiddenText, On") + eol;
    if (line.matchMode != 1) *out += "SetTitleMatchMode, " + Number(line.matchMode) + eol;
    *out += WindowCommandLine("WinWait", line) + eol;
    *out += WindowCommandLine("WinActivate", line) + eol;
}

}  // namespace

SpyReport ReportForPoint(int32_t x, int32_t y, platform::Window skip) {
    SpyReport r;
    r.hasPoint = true;
    r.screenX = x;
    r.screenY = y;
    platform::Window window = platform::TopWindowAt(x, y, skip);
    if (window == nullptr) return r;
    Fill(&r, window, skip);
    r.windowX = x - r.rect.left;
    r.windowY = y - r.rect.top;
    platform::Window child = platform::ChildWindowAt(window, x, y);
    if (child != nullptr) {
        r.hasControl = true;
        r.control = Control(child);
    }
    return r;
}

SpyReport ReportForWindow(platform::Window window, platform::Window skip) {
    SpyReport r;
    if (window == nullptr || !platform::IsWindowAlive(window)) return r;
    Fill(&r, platform::TopLevelWindowOf(window), skip);
    return r;
}

std::string FormatScriptLines(const SpyReport& r) {
    std::string out;
    if (r.window == nullptr) return out;
    AddLineBlock(&out, r.byStart, "title start, match mode 1");
    AddLineBlock(&out, r.byFragment, "title fragment, match mode 2");
    if (r.byFragment.matchMode != 1) out += "SetTitleMatchMode, 1\r\n";
    if (r.hasPoint) {
        out += "; the mouse, relative to the window (activate it first)\r\n";
        std::string point = Number(r.windowX) + ", " + Number(r.windowY);
        out += "MouseMove, " + point + "\r\n";
        out += "LeftClick, " + point + "\r\n";
    }
    return out;
}

std::string FormatReport(const SpyReport& r) {
    const char* eol = "\r\n";
    std::string out;
    if (r.window == nullptr) {
        out += "No window here.";
        out += eol;
        if (r.hasPoint) out += "Mouse: " + Number(r.screenX) + ", " + Number(r.screenY) + eol;
        return out;
    }
    out += "Title: " + Quoted(r.title) + eol;
    out += "Class: " + r.className + eol;
    out += "Program: " + (r.program.empty() ? std::string("(unknown)") : r.program) + eol;
    out += "Position: " + Number(r.rect.left) + ", " + Number(r.rect.top) +
           "  Size: " + Number(r.rect.right - r.rect.left) + " x " +
           Number(r.rect.bottom - r.rect.top) + eol;
    out += std::string("State: ") + (r.visible ? "visible" : "hidden") +
           (r.minimized ? ", minimised" : ", not minimised") +
           (r.maximized ? ", maximised" : ", not maximised") + eol;
    if (r.higherRights) {
        out +=
            "Rights: the program runs with higher rights than the spy; the texts of its "
            "controls cannot be read, and a script without those rights cannot read them "
            "either.";
        out += eol;
    }
    if (r.hasPoint) {
        out += "Mouse: " + Number(r.screenX) + ", " + Number(r.screenY) + " on the screen; " +
               Number(r.windowX) + ", " + Number(r.windowY) + " in the window" + eol;
    }
    if (r.hasControl) {
        out += "Under the mouse: " + r.control.className + " " + Quoted(r.control.text) + " at " +
               Number(r.control.rect.left - r.rect.left) + ", " +
               Number(r.control.rect.top - r.rect.top) + " in the window" + eol;
    }
    out += "Texts, in the order the window finder reads them (" +
           Number(int32_t(r.controls.size())) + "):" + eol;
    for (const ControlInfo& c : r.controls) {
        out += std::string(c.visible ? "  visible " : "  hidden  ") + c.className + " " +
               Quoted(c.text) + " at " + Number(c.rect.left - r.rect.left) + ", " +
               Number(c.rect.top - r.rect.top) + " size " + Number(c.rect.right - c.rect.left) +
               " x " + Number(c.rect.bottom - c.rect.top) + eol;
    }
    out += eol;
    out += FormatScriptLines(r);
    return out;
}

}  // namespace spy
