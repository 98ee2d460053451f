// The window finder's tests, shared by the script's finder and the spy.
#include "window/window_match.h"

#include <string.h>

#include "lang/text.h"
#include "platform/desktop.h"

namespace {

// Each title or text read takes part with at most its first 16,383
// characters; one buffer each, since everything runs on one thread.
char titleBuffer[kMaxText];
char childBuffer[kMaxText];

// Carries one text search through the enumeration's untyped context pointer; `found` starts false
// and is set by the first matching child.
struct ChildSearch {
    const char* text;
    bool detectHidden;
    bool found;
};

bool MatchChildText(platform::Window child, void* context) {
    ChildSearch* search = static_cast<ChildSearch*>(context);
    // Returning true moves the enumeration on to the next child.
    if (!search->detectHidden && !platform::IsWindowShown(child)) return true;
    platform::GetWindowTitle(child, childBuffer, sizeof childBuffer);
    // The comparison is case-sensitive: "Save changes?" holds "changes" but not "Changes".
    if (strstr(childBuffer, search->text) == nullptr) return true;
    search->found = true;
    return false;
}

struct CountSearch {
    const WindowQuery* query;
    int32_t count;
    platform::Window first;
};

// Returns true even after a match, because the total needs every window visited.
bool CountOne(platform::Window window, void* context) {
    CountSearch* search = static_cast<CountSearch*>(context);
    if (WindowMatchesQuery(window, *search->query)) {
        // Only the first match in enumeration order is kept; later ones just raise the count.
        if (search->count == 0) search->first = window;
        search->count += 1;
    }
    return true;
}

}  // namespace

// Case-sensitive in both modes. The pattern "Note" passes "Notepad" under modes 1 and 2, but
// "Untitled - Notepad" only under mode 2.
bool TitleMatches(const char* title, const char* pattern, int32_t mode) {
    if (pattern[0] == '\0') return true;
    switch (mode) {
        case 1: return strncmp(title, pattern, strlen(pattern)) == 0;
        case 2: return strstr(title, pattern) != nullptr;
        default: return false;
    }
}

bool WindowHoldsText(platform::Window window, const char* text, bool detectHidden) {
    // Must come before the enumeration: a window without children would never reach the callback
    // and so would fail an empty text.
    if (text[0] == '\0') return true;
    ChildSearch search = {text, detectHidden, false};
    platform::EnumerateChildWindows(window, MatchChildText, &search);
    return search.found;
}

// The tests run from cheap to costly, so children are enumerated only for a window whose title
// already passed.
bool WindowMatchesQuery(platform::Window window, const WindowQuery& query) {
    if (window == query.skip) return false;
    if (!query.detectHidden && !platform::IsWindowShown(window)) return false;
    platform::GetWindowTitle(window, titleBuffer, sizeof titleBuffer);
    if (!TitleMatches(titleBuffer, query.title, query.matchMode)) return false;
    return WindowHoldsText(window, query.text, query.detectHidden);
}

// The search lives on the stack for this one call. With three matches A, B and C in that order, it
// returns 3 and `*first` is A.
int32_t CountMatchingWindows(const WindowQuery& query, platform::Window* first) {
    CountSearch search = {&query, 0, nullptr};
    platform::EnumerateTopWindows(CountOne, &search);
    if (first != nullptr) *first = search.first;
    return search.count;
}
