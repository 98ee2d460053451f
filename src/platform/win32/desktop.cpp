// The desktop's windows on Windows.
#include <stdlib.h>
#include <windows.h>

#include "platform/desktop.h"

namespace platform {

// Passes the platform calls on to the Win32 API, with a window handle merely cast between the two
// types. Calls that could block on another thread's window first ask OfOtherThread: a window of
// this thread is called directly, any other through an asynchronous or time-limited variant.
// CloseWindowForcibly goes further, asking from a helper thread and ending the owning process if
// the window remains.
static HWND H(Window w) { return reinterpret_cast<HWND>(w); }
static Window W(HWND h) { return reinterpret_cast<Window>(h); }

// A window of another thread may have stopped answering messages. Calls that
// would wait for its answer (retitling, showing, moving, raising) are made
// without waiting, or with this time-out, so that a hung program cannot hang
// the script.
constexpr UINT kAnswerWaitMs = 2000;

// A handle that names no window gives thread 0 and so counts as foreign. Windows of this process
// made by another thread count as foreign too.
static bool OfOtherThread(HWND window) {
    return GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId();
}

// The system's enumeration hands its callback a single parameter, so visitor and context travel
// together. The struct can live on the caller's stack because the enumeration finishes before it
// returns.
struct VisitContext {
    WindowVisitor visit;
    void* context;
};

static BOOL CALLBACK VisitOne(HWND window, LPARAM param) {
    VisitContext* c = reinterpret_cast<VisitContext*>(param);
    // FALSE stops the enumeration, so a visitor returns false once it has found what it wants.
    return c->visit(W(window), c->context) ? TRUE : FALSE;
}

void EnumerateTopWindows(WindowVisitor visit, void* context) {
    VisitContext c = {visit, context};
    EnumWindows(VisitOne, reinterpret_cast<LPARAM>(&c));
}

void EnumerateChildWindows(Window parent, WindowVisitor visit, void* context) {
    VisitContext c = {visit, context};
    EnumChildWindows(H(parent), VisitOne, reinterpret_cast<LPARAM>(&c));
}

int GetWindowTitle(Window window, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    int length = GetWindowTextA(H(window), out, outSize);
    if (length < 0) length = 0;
    // Keeps the terminator written below inside the buffer.
    if (length >= outSize) length = outSize - 1;
    out[length] = '\0';
    return length;
}

bool SetWindowTitle(Window window, const char* title) {
    HWND hwnd = H(window);
    if (!OfOtherThread(hwnd)) return SetWindowTextA(hwnd, title) != 0;
    DWORD_PTR result = 0;
    // Succeeds only if the window answered in time and its answer was nonzero.
    return SendMessageTimeoutA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title),
                               SMTO_ABORTIFHUNG, kAnswerWaitMs, &result) != 0 &&
           result != 0;
}
bool IsWindowShown(Window window) { return IsWindowVisible(H(window)) != 0; }
bool IsWindowMinimized(Window window) { return IsIconic(H(window)) != 0; }
bool IsWindowAlive(Window window) { return IsWindow(H(window)) != 0; }
bool ShowWindowAs(Window window, int showCode) {
    HWND hwnd = H(window);
    // The asynchronous call tells whether the request was started; ShowWindow tells whether the
    // window was visible before.
    if (OfOtherThread(hwnd)) return ShowWindowAsync(hwnd, showCode) != 0;
    return ShowWindow(hwnd, showCode) != 0;
}

bool GetWindowRectangle(Window window, Rect* rect) {
    RECT r;
    if (!GetWindowRect(H(window), &r)) return false;
    rect->left = r.left;
    rect->top = r.top;
    rect->right = r.right;
    rect->bottom = r.bottom;
    return true;
}

bool MoveWindowTo(Window window, int32_t x, int32_t y, int32_t width, int32_t height) {
    HWND hwnd = H(window);
    if (!OfOtherThread(hwnd)) return MoveWindow(hwnd, x, y, width, height, TRUE) != 0;
    // Only posts the request to the owning thread, so the rectangle may still be the old one on
    // return. The flags keep the stacking order and the active window unchanged.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS) != 0;
}

Window GetForegroundWin() { return W(GetForegroundWindow()); }
bool SetForegroundWin(Window window) { return SetForegroundWindow(H(window)) != 0; }
bool BringWindowToFront(Window window) {
    HWND hwnd = H(window);
    if (!OfOtherThread(hwnd)) return BringWindowToTop(hwnd) != 0;
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking order changes.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS) !=
           0;
}
Window GetDesktopWin() { return W(GetDesktopWindow()); }

// A null class name or title matches any window.
Window FindTopWindow(const char* className, const char* title) {
    return W(FindWindowA(className, title));
}

bool PostWindowMessage(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return PostMessageA(H(window), message, wparam, lparam) != 0;
}

intptr_t SendWindowMessage(Window window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    HWND hwnd = H(window);
    if (!OfOtherThread(hwnd)) return SendMessageA(hwnd, message, wparam, lparam);
    // A time-out returns 0, which a caller cannot tell from a window that answered 0.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, kAnswerWaitMs,
                             &result))
        return 0;
    return intptr_t(result);
}

}  // namespace platform

namespace platform {

uint32_t WindowThread(Window window) { return GetWindowThreadProcessId(H(window), nullptr); }

uint32_t CurrentThread() { return GetCurrentThreadId(); }

bool AttachThreadInputs(uint32_t from, uint32_t to, bool attach) {
    return AttachThreadInput(from, to, attach ? TRUE : FALSE) != 0;
}

namespace {

// Lives on the heap because the asking thread may stop waiting and return while the sender still
// reads it. The sender frees it; the asker does so only when no thread was created.
struct CloseRequest {
    HWND window;
    UINT ms;
};

void AskToClose(HWND window, UINT ms) {
    DWORD_PTR result = 0;
    // The answer is not used, as a window may handle WM_CLOSE and stay open; the caller checks
    // whether it still exists.
    SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, ms, &result);
}

DWORD WINAPI AskToCloseFromThread(void* param) {
    CloseRequest* request = static_cast<CloseRequest*>(param);
    AskToClose(request->window, request->ms);
    free(request);
    return 0;
}

// Asks another program's window from a thread of its own, so that this one
// can look for the user's requests meanwhile; `*givenUp` tells whether
// `keepWaiting` ended the wait. False when no thread could be made.
bool AskToCloseWhileWatching(HWND window, UINT ms, bool (*keepWaiting)(), bool* givenUp) {
    // Plain allocation: the runtime does without the C++ library's.
    CloseRequest* request = static_cast<CloseRequest*>(malloc(sizeof(CloseRequest)));
    if (request == nullptr) return false;
    request->window = window;
    request->ms = ms;
    HANDLE sender = CreateThread(nullptr, 0, AskToCloseFromThread, request, 0, nullptr);
    if (sender == nullptr) {
        free(request);
        return false;
    }
    // Polls every 50 ms, so keepWaiting is first asked after 50 ms, and not at all if the sender
    // ends sooner. A null keepWaiting waits until the sender ends.
    while (WaitForSingleObject(sender, 50) == WAIT_TIMEOUT) {
        if (keepWaiting != nullptr && !keepWaiting()) {
            *givenUp = true;
            break;
        }
    }
    // Closing the handle does not stop the thread: after an abandoned wait it runs on and frees
    // its request itself.
    CloseHandle(sender);
    return true;
}

}  // namespace

void CloseWindowForcibly(Window window, uint32_t ms, bool (*keepWaiting)()) {
    HWND hwnd = H(window);
    bool givenUp = false;
    // A window of this thread can only be answered by this thread: directly.
    bool ownThread = GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
    // Also falls back to asking directly when no helper thread could be made; keepWaiting is not
    // consulted then.
    if (ownThread || !AskToCloseWhileWatching(hwnd, UINT(ms), keepWaiting, &givenUp)) {
        AskToClose(hwnd, UINT(ms));
    }
    // When the caller ended the wait, the process is left running even if the window is still
    // open.
    if (givenUp) return;
    if (!IsWindow(hwnd)) return;
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    // Zero means the window vanished since the check above. The script's own process is never
    // terminated.
    if (process == 0 || process == GetCurrentProcessId()) return;
    HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, process);
    if (handle == nullptr) return;
    // Ends the whole process with exit code 1, including any other windows it has.
    TerminateProcess(handle, 1);
    CloseHandle(handle);
}

}  // namespace platform
