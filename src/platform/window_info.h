// What a window spy reads about windows: the window and the control under
// a point, class names, the maximised state and the owning program
// (win32/window_info.cpp, sim/window_info.cpp).
#pragma once

#include "platform/types.h"

namespace platform {

// The top-level window under the screen point (x, y), the way the user
// sees it: never a child window, never `skip` (nor a window it owns); null
// when only the desktop is there.
Window TopWindowAt(int32_t x, int32_t y, Window skip);
// The innermost visible child window of `top` under the screen point: of
// the shown controls at any depth whose rectangles hold the point, the
// smallest (a group box gives way to the field it frames, whichever of the
// two lies on top); null when the point is on no child window.
Window ChildWindowAt(Window top, int32_t x, int32_t y);
// The top-level window that a child window belongs to (a top-level window
// itself for one); null when it is gone.
Window TopLevelWindowOf(Window window);
// The window's class name, at most outSize - 1 characters, always
// terminated; returns the length (0 when the window is gone).
int GetWindowClassName(Window window, char* out, int outSize);
bool IsWindowMaximized(Window window);
// The file name of the program that owns the window ("notepad.exe"), at
// most outSize - 1 characters; the empty text when it cannot be told.
int GetWindowProgramName(Window window, char* out, int outSize);
// Whether the window's program runs with higher rights than this one, so
// that the texts of its controls cannot be read.
bool WindowHasHigherRights(Window window);

}  // namespace platform
