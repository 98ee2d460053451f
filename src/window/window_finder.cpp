// The window finder: the first top-level window whose title matches the
// title pattern under the title match mode and which holds a child window
// whose text contains the text pattern. The walk goes through the
// platform's enumerations; the callbacks reach the one Interpreter directly.
// The title and text tests themselves are shared with the spy
// (window/window_match.h).
#include <string.h>

#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "lang/arg_splitter.h"
#include "platform/desktop.h"
#include "window/window_match.h"

namespace {

// Each title read takes part with at most its first 16,383 characters.
char titleBuffer[kMaxText];

bool MatchTopWindow(platform::Window window, void*) {
    // The program's own main window is never a target of its script.
    if (window == programRecord.MainWindow) return true;
    if (!interpreter.DetectHiddenText && !platform::IsWindowShown(window)) return true;
    platform::GetWindowTitle(window, titleBuffer, sizeof titleBuffer);
    interpreter.FoundWindow = window;
    if (!TitleMatches(titleBuffer, interpreter.TitlePattern, interpreter.TitleMatchMode))
        return true;
    return interpreter.WindowHasText() != 0;
}

}  // namespace

void Interpreter::TakeWindowArgs(char* line, char* scratch, int32_t& pos) {
    bool lineEnded = ArgSplitter(',', line, scratch, kScratchSize, pos);
    CopyText(TitlePattern, scratch);
    if (lineEnded) {
        TextPattern[0] = '\0';
        return;
    }
    ArgSplitter(',', line, scratch, kScratchSize, pos);
    CopyText(TextPattern, scratch);
}

bool Interpreter::TakeAdlibWindowArgs(char* line, int32_t& pos) {
    // Both parts are always taken: a missing comma leaves the text empty.
    bool noTitleComma = ArgSplitter(',', line, TitlePattern, pos);
    bool noTextComma = ArgSplitter(',', line, TextPattern, pos);
    return !noTitleComma && !noTextComma;
}

bool Interpreter::TargetWindowActive() {
    return FindTargetWindow() == 0 && FoundWindow == platform::GetForegroundWin();
}

int32_t Interpreter::WindowHasText() {
    // An empty text pattern asks nothing of the window's controls, so a
    // window without any visible child window can be found by its title.
    if (!WindowHoldsText(FoundWindow, TextPattern, DetectHiddenText)) return 1;
    WindowNotFound = 0;
    return 0;
}

int32_t Interpreter::FindTargetWindow() {
    WindowNotFound = 1;
    platform::EnumerateTopWindows(MatchTopWindow, nullptr);
    return WindowNotFound;
}
