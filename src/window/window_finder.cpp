// The window finder: the first top-level window whose title matches the
// title pattern under the title match mode and which holds a child window
// whose text contains the text pattern. The walk goes through the
// platform's enumerations; the callbacks reach the one Interpreter directly.
#include <string.h>

#include "host/host_window.h"
#include "interp/arg_splitter.h"
#include "interp/interpreter.h"
#include "platform/desktop.h"

namespace {

// Each title or text read takes part with at most its first 16,383 characters.
char titleBuffer[kMaxText];
char childBuffer[kMaxText];

bool TitleMatches(const char* title) {
    const char* pattern = interpreter.TitlePattern;
    if (pattern[0] == '\0') return true;
    switch (interpreter.TitleMatchMode) {
        case 1: return strncmp(title, pattern, strlen(pattern)) == 0;
        case 2: return strstr(title, pattern) != nullptr;
        default: return false;
    }
}

bool MatchChildText(platform::Window child, void*) {
    if (!interpreter.DetectHiddenText && !platform::IsWindowShown(child)) return true;
    platform::GetWindowTitle(child, childBuffer, sizeof childBuffer);
    if (strstr(childBuffer, interpreter.TextPattern) == nullptr) return true;
    interpreter.WindowNotFound = 0;
    return false;
}

bool MatchTopWindow(platform::Window window, void*) {
    // The program's own main window is never a target of its script.
    if (window == hostWindow.mainWindow) return true;
    if (!interpreter.DetectHiddenText && !platform::IsWindowShown(window)) return true;
    platform::GetWindowTitle(window, titleBuffer, sizeof titleBuffer);
    interpreter.FoundWindow = window;
    if (!TitleMatches(titleBuffer)) return true;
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

int32_t Interpreter::WindowHasText() {
    // An empty text pattern asks nothing of the window's controls, so a
    // window without any visible child window can be found by its title.
    if (TextPattern[0] == '\0') {
        WindowNotFound = 0;
        return 0;
    }
    platform::EnumerateChildWindows(FoundWindow, MatchChildText, nullptr);
    return WindowNotFound == 0 ? 0 : 1;
}

int32_t Interpreter::FindTargetWindow() {
    WindowNotFound = 1;
    platform::EnumerateTopWindows(MatchTopWindow, nullptr);
    return WindowNotFound;
}
