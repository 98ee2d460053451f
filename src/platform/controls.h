// Other programs' controls: their ids and states, and the messages that read
// and change them. Every message to another program's window is sent with a
// time limit, `waitMs`, and never waits longer: a program that stopped
// answering costs at most that much (win32/controls.cpp, sim/controls.cpp).
// A control's class, rectangle and program are read through window_info.h
// and desktop.h.
#pragma once

#include "platform/types.h"

namespace platform {

// What a message to a control came to; the numbers are the ERRORLEVEL of
// the control commands.
enum class Reply : int32_t {
    Done = 0,
    Gone = 1,      // the window is not there (or the control refused the request)
    TimedOut = 2,  // it did not answer within the time limit
};

// The control's id, as its parent numbers it (0 when it has none or is gone).
intptr_t GetControlId(Window control);
bool IsWindowEnabled(Window window);
// A number that names the window for as long as it exists, and the window
// it names (null when no window of that number is there now).
uint64_t WindowIdOf(Window window);
Window WindowFromId(uint64_t id);

// The control's text (WM_GETTEXT), at most outSize - 1 characters, always
// terminated; `*length` gets the length copied.
Reply ReadControlText(Window control, char* out, int outSize, int* length, uint32_t waitMs);
// Replaces it (WM_SETTEXT).
Reply WriteControlText(Window control, const char* text, uint32_t waitMs);

// Presses a button as a click would (BM_CLICK), without activating its window.
Reply PressButton(Window control, uint32_t waitMs);
// Posts a mouse press and release of `button` (kButtonLeft, kButtonRight,
// kButtonMiddle) at the point (x, y) of the control's client area, `count`
// times (a second press within the double-click time comes as a double click).
constexpr int kButtonLeft = 0;
constexpr int kButtonRight = 1;
constexpr int kButtonMiddle = 2;
bool PostClick(Window control, int button, int32_t x, int32_t y, int count);

// A button's kind: the low four bits of its style (BS_TYPEMASK), 0 for a
// push button, 2 to 6 and 9 for the check boxes and radio buttons.
uint32_t ButtonKind(Window control);
// A check box's or radio button's state (BM_GETCHECK): 0 clear, 1 checked,
// 2 indeterminate.
Reply GetCheckState(Window control, int32_t* state, uint32_t waitMs);

// List boxes, combo boxes, list views and tree views, by the kind the
// caller tells from the class. Item texts go through the Unicode messages
// (the ANSI ones hand another process's items over unconverted) and come
// back in the system's code page. A list view's items are its first
// column, a tree view's the items it shows, in order (the roots and the
// items of every expanded one). Reading an item's text from either needs a
// buffer inside the control's own program, which only a program of the same
// bitness can fill in: across 32 and 64 bits those calls give Gone (the
// count and the selection are read all the same).
enum class ListKind { ListBox, ComboBox, ListView, TreeView };
Reply GetListCount(Window control, ListKind kind, int32_t* count, uint32_t waitMs);
Reply GetListItem(Window control, ListKind kind, int32_t index, char* out, int outSize,
                  uint32_t waitMs);
// The selected item (-1: none).
Reply GetListSelection(Window control, ListKind kind, int32_t* index, uint32_t waitMs);
// Selects item `index` and tells the control's parent as a user's choice
// would (the selection-change notification).
Reply SelectListItem(Window control, ListKind kind, int32_t index, uint32_t waitMs);

// Posts a typed character (WM_CHAR) or a key press or release (WM_KEYDOWN,
// WM_KEYUP with the key's scan code) to a control, whichever window is
// active. Modifier keys are no part of what is posted: the receiver reads
// their state from the keyboard itself. A key that types (Backspace, Tab,
// Enter, Space) types when the receiver's message loop translates it, so a
// character posted before the receiver took the key in arrives first.
bool PostCharacter(Window control, uint16_t character);
bool PostKey(Window control, uint8_t virtualKey, bool release);

// Gives the control the keyboard focus within its window (its thread's
// focus; the window is not activated). The focus change is sent to the
// control's thread, so its answer is asked first, within `waitMs`.
Reply FocusControl(Window control, uint32_t waitMs);

}  // namespace platform
