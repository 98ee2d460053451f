// The window finder: the first top-level window whose title matches the
// title pattern under the title match mode and which holds a child window
// whose text contains the text pattern. The walk goes through the
// platform's enumerations, the interpreter handed to the callback. The
// title and text tests themselves are shared with the spy
// (window/window_match.h).
#include "window/window_finder.h"

#include <string.h>

#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "lang/arg_splitter.h"
#include "platform/desktop.h"
#include "window/window_match.h"

namespace {

// Each title read takes part with at most its first 16,383 characters.
char titleBuffer[kMaxText];

// Goes on (true) until a window matches.
bool MatchTopWindow(platform::Window window, void* context) {
    Interpreter& in = *static_cast<Interpreter*>(context);
    // The program's own main window is never a target of its script.
    if (window == programRecord.MainWindow) return true;
    if (!in.DetectHiddenText && !platform::IsWindowShown(window)) return true;
    platform::GetWindowTitle(window, titleBuffer, sizeof titleBuffer);
    in.FoundWindow = window;
    if (!TitleMatches(titleBuffer, in.TitlePattern, in.TitleMatchMode)) return true;
    return !WindowHasText(in);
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
    platform::EnumerateTopWindows(MatchTopWindow, &in);
    return in.WindowNotFound == 0;
}
