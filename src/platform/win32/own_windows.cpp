// The program's own windows on Windows: one window procedure for every
// registered class, which hands each message to the class's core handler.
#include <windows.h>

#include "platform/own_windows.h"
#include "resources/resource_ids.h"

namespace platform {

namespace {

// Pairs the atom of a registered class with the handler for its messages. WindowProcedure is given
// only a window handle, so the atom is the key that leads from a window back to its handler.
struct ClassEntry {
    ATOM atom;
    MessageHandler handler;
};
// Filled from the front by RegisterWindowClass. Only the first classCount entries are valid, and
// none is removed.
ClassEntry classes[8];
int classCount = 0;

MessageHandler HandlerOf(HWND window) {
    ATOM atom = ATOM(GetClassWord(window, GCW_ATOM));
    for (int i = 0; i < classCount; ++i) {
        if (classes[i].atom == atom) return classes[i].handler;
    }
    return nullptr;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MessageHandler handler = HandlerOf(window);
    intptr_t result = 0;
    // A handler that returns true has dealt with the message, and its result goes back to the
    // system (0 if it sets none). False, or a class without an entry, leaves the message to
    // DefWindowProcA.
    if (handler != nullptr &&
        handler(reinterpret_cast<Window>(window), message, wparam, lparam, &result)) {
        return result;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

bool RegisterWindowClass(const char* className, MessageHandler handler) {
    // Tested before the class is registered, so a full table leaves no class behind whose windows
    // would find no handler.
    if (classCount >= int(sizeof classes / sizeof classes[0])) return false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProcedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PARVEL));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = className;
    ATOM atom = RegisterClassExA(&wc);
    if (atom == 0) return false;
    classes[classCount].atom = atom;
    classes[classCount].handler = handler;
    ++classCount;
    return true;
}

Window CreateWindowFrom(const WindowParams& params) {
    int x = params.x == kDefaultPosition ? CW_USEDEFAULT : params.x;
    int y = params.y == kDefaultPosition ? CW_USEDEFAULT : params.y;
    int w = params.width == kDefaultPosition ? CW_USEDEFAULT : params.width;
    int h = params.height == kDefaultPosition ? CW_USEDEFAULT : params.height;
    // For a child window the system reads the menu argument as the control's id, so childId counts
    // only with WS_CHILD.
    HMENU menu = (params.style & WS_CHILD) ? reinterpret_cast<HMENU>(params.childId) : nullptr;
    HWND window = CreateWindowExA(params.exStyle, params.className, params.title, params.style, x,
                                  y, w, h, reinterpret_cast<HWND>(params.parent), menu,
                                  GetModuleHandleA(nullptr), nullptr);
    return reinterpret_cast<Window>(window);
}

void DestroyWindowNow(Window window) { DestroyWindow(reinterpret_cast<HWND>(window)); }

void ArmTimer(Window window, uint32_t id, int32_t ms) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    // This path arms no timer, so the expiry comes once, while SetTimer repeats until StopTimer.
    // Posting also lets the caller finish before the handler runs.
    if (ms < 0) {
        // The program's rule for an interval below 0: the expiry is due at
        // once, so it is posted (the system's timers wait at least 10 ms).
        PostMessageA(hwnd, WM_TIMER, id, 0);
        return;
    }
    SetTimer(hwnd, id, UINT(ms), nullptr);  // 0 included: the system's shortest wait
}

void StopTimer(Window window, uint32_t id) { KillTimer(reinterpret_cast<HWND>(window), id); }

int RunMessageLoop() {
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error, and both end the loop. The code passed
    // to QuitMessageLoop arrives as WM_QUIT's wParam.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return int(message.wParam);
}

void QuitMessageLoop(int code) { PostQuitMessage(code); }

bool TakeEndRequest(Window window, bool closeAllowed) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    MSG message;
    // Tray callbacks run first, because a menu opened by their handler posts its choice as
    // WM_COMMAND, which the loop below can then find.
    while (PeekMessageA(&message, hwnd, kMsgTrayCallback, kMsgTrayCallback, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
    // Commands ahead of Exit (Pause) are taken and posted again in order.
    MSG kept[16];
    int keptCount = 0;
    bool found = false;
    // With Pause and Exit queued, Pause goes to kept[0], Exit ends the loop and is used up, and
    // Pause is posted again. Posting inside the loop would make the peek meet the same command
    // again.
    while (keptCount < 16 && PeekMessageA(&message, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        if (LOWORD(message.wParam) == ID_TRAY_EXIT) {
            found = true;
            break;
        }
        kept[keptCount++] = message;
    }
    for (int i = 0; i < keptCount; ++i) {
        PostMessageA(kept[i].hwnd, kept[i].message, kept[i].wParam, kept[i].lParam);
    }
    // WM_CLOSE is taken from the queue only when it may count; otherwise it stays there for the
    // message loop.
    if (!found && closeAllowed) found = PeekMessageA(&message, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE);
    return found;
}

void NoteLineRun(int32_t, const char*) {}

void NoteBranch(int32_t, bool) {}

void NoteNoWindowMatched(const char*, const char*) {}

}  // namespace platform
