// The desktop's windows as other programs own them: enumeration, titles,
// visibility, show state, the foreground window and window messages.
#pragma once

#include "platform/types.h"
#include "resources/resource_ids.h"

namespace platform {

struct Rect {
    int32_t left, top, right, bottom;
};

// Calls `visit` for every top-level window in the system's order (topmost
// first) until it returns false.
using WindowVisitor = bool (*)(Window window, void* context);
void EnumerateTopWindows(WindowVisitor visit, void* context);
// Calls `visit` for every child window of `parent`, at every depth.
void EnumerateChildWindows(Window parent, WindowVisitor visit, void* context);

// Copies the window's title (or a control's text) into `out`, at most
// outSize - 1 characters, always terminated; returns the length copied.
// A window that is gone gives the empty text.
int GetWindowTitle(Window window, char* out, int outSize);
bool SetWindowTitle(Window window, const char* title);
bool IsWindowShown(Window window);
bool IsWindowMinimized(Window window);
bool IsWindowAlive(Window window);
bool ShowWindowAs(Window window, int showCode);
bool GetWindowRectangle(Window window, Rect* rect);
bool MoveWindowTo(Window window, int32_t x, int32_t y, int32_t width, int32_t height);

Window GetForegroundWin();
bool SetForegroundWin(Window window);
bool BringWindowToFront(Window window);
Window GetDesktopWin();

// The thread that owns a window (0 when it is gone), the program's own
// thread, and joining or parting the input states of two threads.
uint32_t WindowThread(Window window);
uint32_t CurrentThread();
bool AttachThreadInputs(uint32_t from, uint32_t to, bool attach);

// Makes a window go away even when it does not answer a close request: it
// is asked to close with a time-out of `ms`, and when it is still there
// afterwards, the program that owns it is ended (never the running program
// itself). While the answer is awaited, `keepWaiting` (when not null) is
// asked every 50 ms or so; when it says no, the wait ends and nothing more
// is done.
void CloseWindowForcibly(Window window, uint32_t ms, bool (*keepWaiting)());
// The first top-level window of class `className` (and `title`, when not
// null); null when there is none.
Window FindTopWindow(const char* className, const char* title);

// Messages to other windows, with the system's message numbers.
constexpr uint32_t kMsgNull = 0x0000;
constexpr uint32_t kMsgCreate = 0x0001;
constexpr uint32_t kMsgDestroy = 0x0002;
constexpr uint32_t kMsgSize = 0x0005;
constexpr uint32_t kMsgSetFocus = 0x0007;
constexpr uint32_t kMsgPaint = 0x000F;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgCommand = 0x0111;
constexpr uint32_t kMsgSysCommand = 0x0112;
constexpr uint32_t kMsgTimer = 0x0113;
constexpr uint32_t kMsgTrayCallback = MSG_TRAY_CALLBACK;  // the tray icon's callback
// The size kinds that kMsgSize carries in its wparam.
constexpr uintptr_t kSizeRestored = 0;
constexpr uintptr_t kSizeMinimized = 1;
constexpr uintptr_t kSizeMaximized = 2;

bool PostWindowMessage(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Calls on a window of another thread never wait long for its answer: a
// program that stopped answering cannot hang the script. A sent message
// that is not answered within 2 s gives 0.
intptr_t SendWindowMessage(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace platform
