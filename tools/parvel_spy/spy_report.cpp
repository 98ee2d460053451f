// Gathering and writing the spy's report.
#include "parvel_spy/spy_report.h"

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

bool Alone(const WindowLine& line) { return line.possible && line.count == 1 && line.picksTarget; }

bool TitleAloneDecides(const WindowLine& line) { return Alone(line) && line.text.empty(); }

void FindLines(SpyReport* r) {
    r->lasting = LastingWindowLine(r->window);
    r->byStart = ShortestWindowLine(r->window, 1);
    r->byFragment = ShortestWindowLine(r->window, 2);
}

void Fill(SpyReport* r, platform::Window window) {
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
    FindLines(r);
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

bool SameLine(const WindowLine& a, const WindowLine& b) {
    return a.matchMode == b.matchMode && a.title == b.title && a.text == b.text;
}

// A block of lines that leaves the settings as it found them: a setting it
// turns on is turned off again after its lines.
void AddLineBlock(std::string* out, const WindowLine& line, const std::string& what,
                  bool onlyAlone) {
    const char* eol = "\r\n";
    if (onlyAlone && !Alone(line)) return;
    std::string note = "; " + what + ", match mode " + Number(line.matchMode);
    if (!line.possible) {
        *out += note + ": no line can name this window (" + line.why + ")" + eol;
        return;
    }
    note += ": matches " + Windows(line.count) + " now";
    if (!Alone(line)) note += ", not this window alone";
    *out += note + eol;
    if (line.detectHidden) *out += std::string("DetectHiddenText, On") + eol;
    if (line.matchMode != 1) *out += "SetTitleMatchMode, " + Number(line.matchMode) + eol;
    *out += WindowCommandLine("WinWait", line) + eol;
    *out += WindowCommandLine("WinActivate", line) + eol;
    if (line.matchMode != 1) *out += std::string("SetTitleMatchMode, 1") + eol;
    if (line.detectHidden) *out += std::string("DetectHiddenText, Off") + eol;
}

}  // namespace

void MovePoint(SpyReport* r, int32_t x, int32_t y) {
    r->hasPoint = true;
    r->screenX = x;
    r->screenY = y;
    r->windowX = x - r->rect.left;
    r->windowY = y - r->rect.top;
    platform::Window child = platform::ChildWindowAt(r->window, x, y);
    r->hasControl = child != nullptr;
    r->control = child != nullptr ? Control(child) : ControlInfo();
}

SpyReport ReportForPoint(int32_t x, int32_t y, platform::Window skip) {
    SpyReport r;
    r.hasPoint = true;
    r.screenX = x;
    r.screenY = y;
    platform::Window window = platform::TopWindowAt(x, y, skip);
    if (window == nullptr) return r;
    Fill(&r, window);
    MovePoint(&r, x, y);
    return r;
}

void RefreshControls(SpyReport* r) {
    r->controls.clear();
    platform::EnumerateChildWindows(r->window, TakeControl, &r->controls);
    if (!TitleAloneDecides(r->lasting) || !TitleAloneDecides(r->byStart) ||
        !TitleAloneDecides(r->byFragment))
        FindLines(r);
}

SpyReport ReportForWindow(platform::Window window) {
    SpyReport r;
    if (window == nullptr || !platform::IsWindowAlive(window)) return r;
    Fill(&r, platform::TopLevelWindowOf(window));
    return r;
}

std::string FormatScriptLines(const SpyReport& r, bool onlyAlone) {
    std::string out;
    if (r.window == nullptr) return out;
    AddLineBlock(&out, r.lasting, r.lasting.cut ? "title up to a word" : "whole title", onlyAlone);
    // The shortest start is left out where it is the lasting line itself.
    if (!SameLine(r.byStart, r.lasting) || !r.byStart.possible)
        AddLineBlock(&out, r.byStart, "title start, the shortest", onlyAlone);
    AddLineBlock(&out, r.byFragment, "title fragment, the shortest", onlyAlone);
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
    out += eol;
    out += FormatScriptLines(r, false);
    out += eol;
    out += "Texts, in the order the window finder reads them (" +
           Number(int32_t(r.controls.size())) + "):" + eol;
    for (const ControlInfo& c : r.controls) {
        out += std::string(c.visible ? "  visible " : "  hidden  ") + c.className + " " +
               Quoted(c.text) + " at " + Number(c.rect.left - r.rect.left) + ", " +
               Number(c.rect.top - r.rect.top) + " size " + Number(c.rect.right - c.rect.left) +
               " x " + Number(c.rect.bottom - c.rect.top) + eol;
    }
    return out;
}

}  // namespace spy
