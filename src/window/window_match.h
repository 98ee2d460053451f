// The window finder's tests, as free functions over explicit settings: the
// finder of the running script and the window spy (which counts how many
// windows a line would match) share them, so both judge a window alike.
#pragma once

#include "platform/types.h"

// Whether a window title passes the title test under `mode`: 1, the title
// begins with `pattern`; 2, it contains it; any other mode passes only an
// empty pattern. An empty pattern passes under every mode.
bool TitleMatches(const char* title, const char* pattern, int32_t mode);

// Whether `window` holds a child window (at any depth) whose text contains
// `text`; hidden children count only when `detectHidden` is set. An empty
// `text` asks nothing of the window's controls and always passes.
bool WindowHoldsText(platform::Window window, const char* text, bool detectHidden);

// A search as a window command makes it, with the finder's settings.
struct WindowQuery {
    const char* title;
    const char* text;
    int32_t matchMode;
    bool detectHidden;
    platform::Window skip;  // a window never taken (null: none)
};

// Whether one top-level window passes the visibility, title and text tests.
bool WindowMatchesQuery(platform::Window window, const WindowQuery& query);

// How many top-level windows match the query right now; `*first` (when not
// null) receives the one the finder would take, null when none matches.
int32_t CountMatchingWindows(const WindowQuery& query, platform::Window* first);
