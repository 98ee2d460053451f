// The shell's parts of the host window: the tray icon, the system menu, the
// tray menu, the keyboard focus and the splash window's painting.
#pragma once

#include "platform/types.h"

namespace platform {

// Adds tray icon `id` of `window` with the program's icon 101, the callback
// message `callbackMessage` and the tip (cut to 63 characters). Uses the
// first layout of the system's record (88 bytes in the 32-bit build, 104 in
// the 64-bit one).
bool AddTrayIcon(Window window, uint32_t id, uint32_t callbackMessage, const char* tip);
bool DeleteTrayIcon(Window window, uint32_t id);

// Puts the window's system menu back to the standard one.
void ResetSystemMenu(Window window);
// Appends an item to the window's system menu; a null text appends a separator.
void AppendSystemMenuItem(Window window, uint32_t id, const char* text);

// Shows the tray menu (menu resource 109, its first popup) at the cursor,
// with both items enabled or greyed and the pause item checked or not. The
// chosen command arrives as a command message to `owner`.
void ShowTrayMenu(Window owner, bool enabled, bool pauseChecked);

void SetKeyboardFocus(Window window);

// Paints `text` in the window, centred and broken at words, starting
// `top(clientHeight, textHeight)` pixels below the top of the client area.
using TextTop = int32_t (*)(int32_t clientHeight, int32_t textHeight);
void PaintCenteredText(Window window, const char* text, TextTop top);
// Has the whole window painted again now.
void RepaintWindow(Window window);

}  // namespace platform
