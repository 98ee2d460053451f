// The program's own windows: window classes whose messages go to a handler
// of the core, one-shot timers on them, and the message loop.
#pragma once

#include "platform/desktop.h"

namespace platform {

// Called for every message of a window of a registered class. Returns true
// when the message was handled (`*result` is then the message's result);
// false passes it to the platform's default handling (which, for close,
// destroys the window).
using MessageHandler = bool (*)(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                intptr_t* result);

// Registers a class with icon resource 101, the arrow cursor and a white
// background. Returns false on failure.
bool RegisterWindowClass(const char* className, MessageHandler handler);

struct WindowParams {
    const char* className;
    const char* title;
    uint32_t style;
    uint32_t exStyle;
    int32_t x, y, width, height;  // kDefaultPosition lets the system choose
    Window parent;                // owner for top-level windows, parent for children
    intptr_t childId;             // control id of a child window
};
constexpr int32_t kDefaultPosition = int32_t(0x80000000);

// Window styles, with the system's values.
constexpr uint32_t kStyleOverlappedWindow = 0x00CF0000;
constexpr uint32_t kStyleChild = 0x40000000;
constexpr uint32_t kStyleVisible = 0x10000000;
constexpr uint32_t kStyleDisabled = 0x08000000;
constexpr uint32_t kStyleBorder = 0x00800000;
constexpr uint32_t kStyleVScroll = 0x00200000;
constexpr uint32_t kStyleHScroll = 0x00100000;
constexpr uint32_t kStyleThickFrame = 0x00040000;
constexpr uint32_t kExStyleTopmost = 0x00000008;

// Creates a window; its creation message reaches the class's handler before
// this returns. Null on failure.
Window CreateWindowFrom(const WindowParams& params);
void DestroyWindowNow(Window window);

// One-shot use of the system's window timers: the host stops a timer when
// its expiry arrives. An interval from 0 to 9 ms is the system's shortest
// wait (about 10 ms); an interval below 0 fires at once, after the messages
// already posted.
void ArmTimer(Window window, uint32_t id, int32_t ms);
void StopTimer(Window window, uint32_t id);

// Tells a watching tool which script line is about to run (the sim runner
// prints it; Windows has no one to tell).
void NoteLineRun(int32_t lineNumber, const char* text);
// Tells a watching tool that the block of line `lineNumber` (an If-command's
// or an Else's) runs (`entered`) or is skipped.
void NoteBranch(int32_t lineNumber, bool entered);
// Tells a watching tool that a window command found no window for its
// title and text, and so did nothing.
void NoteNoWindowMatched(const char* title, const char* text);

// For a blocking step of the program (a Send, a window command's wait):
// hands the tray icon's messages posted to `window` to its handler, so that
// the tray menu opens, then looks among the messages posted to `window` for
// a request to end: the tray menu's Exit command, or a close while
// `closeAllowed`. Takes that request off the queue and returns true; every
// other message stays queued, in its order. Messages that other programs
// send meanwhile reach their handler, as in every wait for messages.
bool TakeEndRequest(Window window, bool closeAllowed);

// Runs the message loop until QuitMessageLoop is called; returns its code.
int RunMessageLoop();
void QuitMessageLoop(int code);

}  // namespace platform
