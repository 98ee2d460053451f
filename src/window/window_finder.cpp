// The window finder: the first top-level window whose title matches the
// title pattern under the title match mode and which holds a child window
// whose text contains the text pattern. With SetTitleForms on, the title
// pattern may begin with the window forms (class, program, id) that the
// window must pass as well. The walk goes through the
// platform's enumerations, the interpreter handed to the callback. The
// title and text tests themselves are shared with the spy
// (window/window_match.h).
#include "window/window_finder.h"

#include <string.h>

#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "lang/arg_splitter.h"
#include "lang/control_names.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/window_info.h"
#include "window/window_match.h"

namespace {

// Each title read takes part with at most its first 16,383 characters.
char titleBuffer[kMaxText];
char nameBuffer[1024];

// The window forms of the title pattern while SetTitleForms is on, read
// once a search; `forms.title` then points into the title pattern.
struct Search {
    Interpreter* in;
    bool useForms;
    WindowForms forms;
    int32_t* count;  // null: the search ends at the first match
    platform::Window first;
};

// Whether the window passes the forms; the cheap ones are asked first.
bool PassesForms(platform::Window window, const WindowForms& forms) {
    if (!forms.valid) return false;
    if (forms.hasId && platform::WindowIdOf(window) != forms.id) return false;
    if (forms.hasClass) {
        platform::GetWindowClassName(window, nameBuffer, sizeof nameBuffer);
        if (strcmp(nameBuffer, forms.className) != 0) return false;
    }
    if (forms.hasProgram) {
        platform::GetWindowProgramName(window, nameBuffer, sizeof nameBuffer);
        if (!EqualsNoCase(nameBuffer, forms.program)) return false;
    }
    return true;
}

// Goes on (true) until a window matches.
bool MatchTopWindow(platform::Window window, void* context) {
    Search& search = *static_cast<Search*>(context);
    Interpreter& in = *search.in;
    // The program's own main window is never a target of its script.
    if (window == programRecord.MainWindow) return true;
    if (!in.DetectHiddenText && !platform::IsWindowShown(window)) return true;
    if (search.useForms && !PassesForms(window, search.forms)) return true;
    platform::GetWindowTitle(window, titleBuffer, sizeof titleBuffer);
    in.FoundWindow = window;
    const char* title = search.useForms ? search.forms.title : in.TitlePattern;
    if (!TitleMatches(titleBuffer, title, in.TitleMatchMode)) return true;
    if (!WindowHasText(in)) return true;
    if (search.count == nullptr) return false;
    if (++*search.count == 1) search.first = window;
    return true;
}

}  // namespace

void TakeWindowArgs(Interpreter& in, char* line, char* scratch, int32_t& pos) {
    bool lineEnded = ArgSplitter(',', line, scratch, kScratchSize, pos);
    CopyText(in.TitlePattern, scratch);
    if (lineEnded) {
        in.TextPattern[0] = '\0';
        return;
    }
    ArgSplitter(',', line, scratch, kScratchSize, pos);
    CopyText(in.TextPattern, scratch);
}

bool TakeAdlibWindowArgs(Interpreter& in, char* line, int32_t& pos) {
    // Both parts are always taken: a missing comma leaves the text empty.
    bool noTitleComma = ArgSplitter(',', line, in.TitlePattern, pos);
    bool noTextComma = ArgSplitter(',', line, in.TextPattern, pos);
    return !noTitleComma && !noTextComma;
}

bool TargetWindowActive(Interpreter& in) {
    return FindTargetWindow(in) && in.FoundWindow == platform::GetForegroundWin();
}

bool WindowHasText(Interpreter& in) {
    // An empty text pattern asks nothing of the window's controls, so a
    // window without any visible child window can be found by its title.
    if (!WindowHoldsText(in.FoundWindow, in.TextPattern, in.DetectHiddenText)) return false;
    in.WindowNotFound = 0;
    return true;
}

bool FindTargetWindow(Interpreter& in) {
    in.WindowNotFound = 1;
    Search search = {&in, in.TitleForms, {}, nullptr, nullptr};
    if (search.useForms) search.forms = ParseWindowForms(in.TitlePattern);
    platform::EnumerateTopWindows(MatchTopWindow, &search);
    return in.WindowNotFound == 0;
}

int32_t CountTargetWindows(Interpreter& in, platform::Window* first) {
    int32_t count = 0;
    in.WindowNotFound = 1;
    Search search = {&in, in.TitleForms, {}, &count, nullptr};
    if (search.useForms) search.forms = ParseWindowForms(in.TitlePattern);
    platform::EnumerateTopWindows(MatchTopWindow, &search);
    in.FoundWindow = search.first;
    in.WindowNotFound = count > 0 ? 0 : 1;
    if (first != nullptr) *first = search.first;
    return count;
}
