// Gathering and writing the spy's report.
#include "tools/parvel_spy/spy_report.h"

#include <stdio.h>

#include <string.h>

#include "interp/interpreter.h"
#include "lang/control_names.h"
#include "lang/text.h"
#include "platform/controls.h"
#include "platform/timing.h"
#include "window/control_finder.h"
#include "window/window_finder.h"

namespace spy {

namespace {

// The real texts of one report are read within this time in all, so that
// a window that stopped answering costs the spy at most this much; the
// control finder's counts, which read texts too, each get as long.
constexpr uint32_t kTextReadMs = 300;
// A class-and-text name is offered for texts no longer than this.
constexpr size_t kLongestNameText = 64;

// The context handed through the child enumeration to TakeControl. `start` is the tick at which
// the whole list was begun, not the tick of one control, so the children share one time budget;
// `controls` is borrowed from the caller and filled in place.
struct Reading {
    platform::Window top;
    uint32_t start;
    std::vector<ControlInfo>* controls;
};

// Works for any platform reader with the (window, buffer, size) shape. The buffer is static and
// shared by every call, so the text is copied into the returned string before the next read
// overwrites it; calls from two threads at once would mix their texts.
std::string Read(int (*reader)(platform::Window, char*, int), platform::Window window) {
    static char buffer[kMaxText];
    reader(window, buffer, sizeof buffer);
    return buffer;
}

// Takes two texts of a child: `text` is the one the window finder matches against, `realText` the
// one asked of the control itself, which may be slow. Only the second is bound by the time counted
// from `start`.
ControlInfo Control(platform::Window top, platform::Window child, uint32_t start) {
    ControlInfo info;
    info.handle = child;
    info.className = Read(platform::GetWindowClassName, child);
    info.text = Read(platform::GetWindowTitle, child);
    info.visible = platform::IsWindowShown(child);
    platform::GetWindowRectangle(child, &info.rect);
    info.id = platform::GetControlId(child);
    static char name[512];
    ControlInstanceName(top, child, name, sizeof name);
    info.instanceName = name;
    // Unsigned subtraction gives the right span even when the tick counter wraps: a start of
    // 0xFFFFFFF0 and a present tick of 0x10 give 32.
    uint32_t spent = platform::TickCount() - start;
    // The control gets what earlier ones left over: begun at tick 1000 and reached at 1120, it has
    // 180 ms of the 300. From 300 ms on it is not asked at all, which also keeps the subtraction
    // below from going under zero.
    if (spent < kTextReadMs) {
        static char text[kMaxText];
        int length = 0;
        info.realTextRead = platform::ReadControlText(child, text, sizeof text, &length,
                                                      kTextReadMs - spent) == platform::Reply::Done;
        // A failed read leaves realText empty, so realTextRead must be looked at first to tell an
        // empty control from one that did not answer.
        if (info.realTextRead) info.realText = text;
    }
    return info;
}

bool TakeControl(platform::Window child, void* context) {
    Reading* r = static_cast<Reading*>(context);
    r->controls->push_back(Control(r->top, child, r->start));
    return true;
}

void ReadControls(platform::Window window, std::vector<ControlInfo>* controls) {
    // The list is emptied first because a refresh passes in the list of the last reading, whose
    // entries would otherwise stay beside the new ones.
    controls->clear();
    Reading r = {window, platform::TickCount(), controls};
    platform::EnumerateChildWindows(window, TakeControl, &r);
}

// The window finder's own search, with the title forms on.
Interpreter probe;

// Whether a value can stand behind "class:" or "program:" in a title form, where a blank parts one
// form from the next. "Notepad" passes; "My Class" and an empty value do not.
bool FormWord(const std::string& value) {
    if (value.empty()) return false;
    for (char c : value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters would be refused as control characters.
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// Counts the windows that line->title matches and notes whether the target is the first of them.
// The probe is shared between calls, so each setting this search depends on is set again here, and
// the text pattern is emptied so that the title forms alone decide.
void CountForms(platform::Window target, FormsLine* line) {
    probe.TitleForms = true;
    probe.TitleMatchMode = 1;
    probe.DetectHiddenText = line->detectHidden;
    CopyText(probe.TitlePattern, line->title.c_str());
    probe.TextPattern[0] = '\0';
    platform::Window first = nullptr;
    line->count = CountTargetWindows(probe, &first);
    line->picksTarget = first == target;
}

// The window by its class alone when that picks it, else by its class and
// program.
FormsLine FindFormsLine(const SpyReport& r) {
    FormsLine line;
    // A hidden window is searched for with the setting on, and AddFormsBlock writes the same
    // setting around the line, so the count holds for the script as written.
    line.detectHidden = !r.visible;
    if (!FormWord(r.className)) return line;
    line.title = "class:" + r.className;
    CountForms(r.window, &line);
    // The program is added only when the class falls short: if three windows share the class
    // Notepad, the title becomes "class:Notepad program:" and the program's name, and is counted
    // afresh.
    if ((line.count != 1 || !line.picksTarget) && FormWord(r.program)) {
        line.title += " program:" + r.program;
        CountForms(r.window, &line);
    }
    // Possible means only that the line can be written. It may still match several windows; count
    // and picksTarget tell that.
    line.possible = true;
    return line;
}

// The name is parsed from its written form and searched for with the control finder, so the count
// is what a script using that name would meet.
int32_t CountControls(platform::Window window, const std::string& name) {
    ControlName parsed = ParseControlName(name.c_str());
    return FindControl(window, parsed, kTextReadMs, true).matches;
}

// ScriptArgument serves only as a test here; what it writes is thrown away. "Save, quit" passes
// because commas can be escaped, "OK " fails for the blank at its end.
bool NameableText(const std::string& text) {
    std::string ignored;
    return !text.empty() && text.size() <= kLongestNameText && ScriptArgument(text, &ignored);
}

// The name the control lines take: class and text for a button or a
// label (it stays when controls are added), else class and instance (the
// text of a field changes as the user types).
NamedControl LineName(const ControlInfo& c, const std::vector<NamedControl>& names) {
    bool labelled = c.className == "Button" || c.className == "Static";
    for (const NamedControl& n : names) {
        // The colon marks the class-and-text name, as ControlNames builds it. It is taken only
        // when it matches one control: with two buttons reading OK, "Button:OK" matches 2 and the
        // loop below falls back to the instance name.
        bool byText = n.name.find(':') != std::string::npos;
        if (labelled && byText && n.matches == 1) return n;
    }
    for (const NamedControl& n : names) {
        if (n.name == c.instanceName) return n;
    }
    // An empty name makes AddControlBlock write no lines for the control.
    return NamedControl();
}

// A count of 1 is not enough, since the one window matched may be another than the target;
// picksTarget rules that out.
bool Alone(const WindowLine& line) { return line.possible && line.count == 1 && line.picksTarget; }

// True for a line that control texts cannot upset: it holds no text and already picks the window
// alone. RefreshControls keeps such lines without a new search.
bool TitleAloneDecides(const WindowLine& line) { return Alone(line) && line.text.empty(); }

void FindLines(SpyReport* r) {
    r->lasting = LastingWindowLine(r->window);
    r->byStart = ShortestWindowLine(r->window, 1);
    r->byFragment = ShortestWindowLine(r->window, 2);
}

// Reads everything about the window that does not depend on the mouse; the point fields are left
// to MovePoint, which needs the window and rect set here.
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
    ReadControls(window, &r->controls);
    FindLines(r);
    // Must come after the reads above: FindFormsLine takes the window, class, program and
    // visibility from the report itself.
    r->byForms = FindFormsLine(*r);
}

// Text shown in quotes on one line: line ends and tabs as \r \n \t, and
// long texts cut with an ellipsis.
std::string Quoted(const std::string& text) {
    const size_t kShown = 120;
    std::string out = "\"";
    // The limit counts characters of the source, before escaping, so the result can be longer than
    // 120.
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
    // The dots stand outside the closing quote, so they cannot be taken for dots in the text
    // itself. A text of exactly 120 characters is shown whole, without them.
    out += text.size() > kShown ? "\"..." : "\"";
    return out;
}

std::string Number(int32_t value) {
    // Room enough for any int32_t: "-2147483648" takes 11 characters and the closing zero one
    // more.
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
    // With onlyAlone, as for the Copy button, a line that does not pick the window alone leaves no
    // trace. The report passes false and shows such lines with their count or the reason they
    // fail.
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
    // Match mode 1 is taken as the script's usual state, so only a line of another mode sets it
    // here and puts 1 back below.
    if (line.matchMode != 1) *out += "SetTitleMatchMode, " + Number(line.matchMode) + eol;
    *out += WindowCommandLine("WinWait", line) + eol;
    *out += WindowCommandLine("WinActivate", line) + eol;
    if (line.matchMode != 1) *out += std::string("SetTitleMatchMode, 1") + eol;
    if (line.detectHidden) *out += std::string("DetectHiddenText, Off") + eol;
}

}  // namespace

// Also used alone, when just the mouse moved: it renews the point and the control under it and
// leaves the window lines untouched. The report must already hold a window and its rect.
void MovePoint(SpyReport* r, int32_t x, int32_t y) {
    r->hasPoint = true;
    r->screenX = x;
    r->screenY = y;
    // Relative to the window's outer corner, not its client area: x = 340 with the window's left
    // edge at 100 gives 240.
    r->windowX = x - r->rect.left;
    r->windowY = y - r->rect.top;
    platform::Window child = platform::ChildWindowAt(r->window, x, y);
    r->hasControl = child != nullptr;
    // Without this reset the control of an earlier point would stay in the report after the mouse
    // moved to a bare part of the window.
    if (child == nullptr) {
        r->control = ControlInfo();
        r->controlNames.clear();
        r->lineName = NamedControl();
        return;
    }
    // Passing the present tick gives this one control a full time budget, whatever the reading of
    // the list has used up.
    r->control = Control(r->window, child, platform::TickCount());
    r->controlNames = ControlNames(r->window, r->control);
    r->lineName = LineName(r->control, r->controlNames);
}

std::vector<NamedControl> ControlNames(platform::Window window, const ControlInfo& c) {
    std::vector<NamedControl> names;
    if (!c.instanceName.empty()) names.push_back({c.instanceName, 0});
    // Ids of zero or below, such as the -1 labels often carry, get no "#" name. The upper bound
    // keeps the cast to int32_t exact.
    if (c.id > 0 && c.id <= INT32_MAX) names.push_back({"#" + Number(int32_t(c.id)), 0});
    // A class that itself holds a colon is refused, because the first colon of "class:text" could
    // then no longer be told from the one that parts the two.
    if (c.realTextRead && NameableText(c.realText) && FormWord(c.className) &&
        c.className.find(':') == std::string::npos)
        names.push_back({c.className + ":" + c.realText, 0});
    // The names start with a count of 0 and are counted in a second pass. Each count is a search
    // with its own time limit, so a slow window can cost up to three of them.
    for (NamedControl& n : names)
        n.matches = CountControls(window, n.name);
    return names;
}

SpyReport ReportForPoint(int32_t x, int32_t y, platform::Window skip) {
    SpyReport r;
    // Set before the search, so a report that finds no window still tells where the mouse was.
    r.hasPoint = true;
    r.screenX = x;
    r.screenY = y;
    platform::Window window = platform::TopWindowAt(x, y, skip);
    if (window == nullptr) return r;
    Fill(&r, window);
    // Comes after Fill because it works out the place in the window from the rect read there.
    MovePoint(&r, x, y);
    return r;
}

// Called when control texts changed but the title did not. It leaves the control under the mouse
// as it was, so the caller follows it with MovePoint.
void RefreshControls(SpyReport* r) {
    ReadControls(r->window, &r->controls);
    // A line that uses a control text, or that fails to pick the window alone, may turn out
    // differently with the new texts. If even one of the three is like that, all three are
    // searched for again.
    if (!TitleAloneDecides(r->lasting) || !TitleAloneDecides(r->byStart) ||
        !TitleAloneDecides(r->byFragment))
        FindLines(r);
}

SpyReport ReportForWindow(platform::Window window) {
    SpyReport r;
    // A handle typed on the command line may name a window that is gone; the report then keeps a
    // null window, which WriteReport turns into exit code 1.
    if (window == nullptr || !platform::IsWindowAlive(window)) return r;
    // The handle may be that of a control; the report is then about the top-level window holding
    // it.
    Fill(&r, platform::TopLevelWindowOf(window));
    return r;
}

namespace {

std::string Controls(int32_t count) {
    return Number(count) + (count == 1 ? " control" : " controls");
}

// The window part of a control line: the first window line that picks the
// window alone, with the settings it needs; null when none does.
const WindowLine* WindowForControls(const SpyReport& r) {
    // The order is the preference: the line most likely to last comes first. The list holds
    // addresses, so the result points into `r` and must not outlive it.
    for (const WindowLine* line : {&r.lasting, &r.byStart, &r.byFragment}) {
        if (Alone(*line)) return line;
    }
    return nullptr;
}

// Falls back to the unescaped text when no argument can hold it exactly, so a report line still
// shows what was meant.
std::string Argument(const std::string& text) {
    std::string written;
    return ScriptArgument(text, &written) ? written : text;
}

void AddFormsBlock(std::string* out, const SpyReport& r, bool onlyAlone) {
    const FormsLine& line = r.byForms;
    // The same test as Alone, which takes a WindowLine and not a FormsLine.
    bool alone = line.possible && line.count == 1 && line.picksTarget;
    // Unlike AddLineBlock, this writes nothing for an impossible line, even in the full report.
    if (!line.possible || (onlyAlone && !alone)) return;
    *out += "; by class" +
            std::string(line.title.find(" program:") != std::string::npos ? " and program" : "") +
            " (title forms): matches " + Windows(line.count) + " now" +
            (alone ? "" : ", not this window alone") + "\r\n";
    if (line.detectHidden) *out += "DetectHiddenText, On\r\n";
    *out += "SetTitleForms, On\r\n";
    *out += "WinWait, " + Argument(line.title) + "\r\n";
    *out += "WinActivate, " + Argument(line.title) + "\r\n";
    *out += "SetTitleForms, Off\r\n";
    if (line.detectHidden) *out += "DetectHiddenText, Off\r\n";
}

void AddControlBlock(std::string* out, const SpyReport& r, bool onlyAlone) {
    if (!r.hasControl || r.lineName.name.empty()) return;
    const WindowLine* window = WindowForControls(r);
    // Both halves must be unique before the lines are fit to copy: the window line has to pick
    // this window alone, and the name one control in it.
    bool alone = window != nullptr && r.lineName.matches == 1;
    if (onlyAlone && !alone) return;
    *out += "; the control under the mouse as " + r.lineName.name + ": matches " +
            Controls(r.lineName.matches) + " now";
    // The control commands name their window first, so without a window line the block ends with
    // this note.
    if (window == nullptr) {
        *out += "; no window line picks the window alone\r\n";
        return;
    }
    *out += r.lineName.matches == 1 ? "\r\n" : ", not this control alone\r\n";
    std::string title, text;
    if (!ScriptArgument(window->title, &title)) title = window->title;
    if (!ScriptArgument(window->text, &text)) text = window->text;
    // The text keeps its place even when empty, so that the control stays the third argument:
    // title Notes, no text and control Edit1 give "Notes, , Edit1".
    std::string target = title + ", " + text + ", " + Argument(r.lineName.name);
    if (window->detectHidden) *out += "DetectHiddenText, On\r\n";
    if (window->matchMode != 1) *out += "SetTitleMatchMode, " + Number(window->matchMode) + "\r\n";
    *out += "ControlGetText, text, " + target + "\r\n";
    *out += "ControlSetText, " + target + ", new text\r\n";
    *out += "ControlClick, " + target + "\r\n";
    if (window->matchMode != 1) *out += "SetTitleMatchMode, 1\r\n";
    if (window->detectHidden) *out += "DetectHiddenText, Off\r\n";
}

// The names of a control, written as a line takes them (commas escaped),
// and its real text where the window finder reads another, on lines under
// it.
void AddControlDetails(std::string* out, const ControlInfo& c, const char* indent,
                       const std::vector<NamedControl>* counted) {
    std::string names;
    // `counted` is given for the control under the mouse, whose names MovePoint has already
    // counted. The full list passes null and shows names without counts, which would take a search
    // for each name of each control.
    if (counted != nullptr) {
        for (const NamedControl& n : *counted)
            names +=
                (names.empty() ? "" : ", ") + Argument(n.name) + " (" + Controls(n.matches) + ")";
    } else {
        names = c.instanceName;
        if (c.id > 0 && c.id <= INT32_MAX) names += ", #" + Number(int32_t(c.id));
        if (c.realTextRead && NameableText(c.realText) && FormWord(c.className))
            names += ", " + Argument(c.className + ":" + c.realText);
    }
    if (!names.empty()) *out += std::string(indent) + "names: " + names + "\r\n";
    // Tested before the comparison, because an unread text is empty and would otherwise be
    // reported as differing from the finder's.
    if (!c.realTextRead) {
        *out += std::string(indent) + "its text: not read (the control did not answer in time)\r\n";
    } else if (c.realText != c.text) {
        *out += std::string(indent) + "its text: " + Quoted(c.realText) +
                " differs: the window finder reads " + Quoted(c.text) +
                " (a WinWait text cannot use it; ControlGetText reads it)\r\n";
    }
}

}  // namespace

std::string FormatScriptLines(const SpyReport& r, bool onlyAlone) {
    std::string out;
    // The empty result tells CopyLines to leave the clipboard as it is.
    if (r.window == nullptr) return out;
    AddLineBlock(&out, r.lasting, r.lasting.cut ? "title up to a word" : "whole title", onlyAlone);
    // The shortest start is left out where it is the lasting line itself.
    if (!SameLine(r.byStart, r.lasting) || !r.byStart.possible)
        AddLineBlock(&out, r.byStart, "title start, the shortest", onlyAlone);
    AddLineBlock(&out, r.byFragment, "title fragment, the shortest", onlyAlone);
    AddFormsBlock(&out, r, onlyAlone);
    AddControlBlock(&out, r, onlyAlone);
    // False for a report made from a handle. These lines ignore onlyAlone, as they rest on the
    // point and not on a match.
    if (r.hasPoint) {
        out += "; the mouse, relative to the window (activate it first)\r\n";
        std::string point = Number(r.windowX) + ", " + Number(r.windowY);
        out += "MouseMove, " + point + "\r\n";
        out += "LeftClick, " + point + "\r\n";
    }
    return out;
}

// The text serves both the spy's field and the report file, hence CR LF throughout. Show compares
// it with the last one, so equal reports must give equal text.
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
        // Control positions are given from the window's corner, as the mouse lines are: a control
        // at screen x 130 in a window at 100 is shown at 30.
        out += "Under the mouse: " + r.control.className + " " + Quoted(r.control.text) + " at " +
               Number(r.control.rect.left - r.rect.left) + ", " +
               Number(r.control.rect.top - r.rect.top) + " in the window" + eol;
        AddControlDetails(&out, r.control, "  ", &r.controlNames);
    }
    out += eol;
    // False, so lines that match several windows appear too, each with its count, and the reader
    // can see why one is unfit.
    out += FormatScriptLines(r, false);
    out += eol;
    out += "Texts, in the order the window finder reads them (" +
           Number(int32_t(r.controls.size())) + "):" + eol;
    for (const ControlInfo& c : r.controls) {
        // Both words are padded to the same width, so the class names line up.
        out += std::string(c.visible ? "  visible " : "  hidden  ") + c.className + " " +
               Quoted(c.text) + " at " + Number(c.rect.left - r.rect.left) + ", " +
               Number(c.rect.top - r.rect.top) + " size " + Number(c.rect.right - c.rect.left) +
               " x " + Number(c.rect.bottom - c.rect.top) + eol;
        AddControlDetails(&out, c, "      ", nullptr);
    }
    return out;
}

}  // namespace spy
