// The mouse on Windows. BlockInput is looked up at run time, because the
// 95 family's user32 does not have it.
#include <windows.h>

#include "platform/mouse.h"

namespace platform {

void SendMouseEvent(uint32_t flags, int32_t x, int32_t y) {
    mouse_event(flags, DWORD(x), DWORD(y), 0, 0);
}

bool GetCursorPosition(int32_t* x, int32_t* y) {
    POINT point = {0, 0};
    bool known = GetCursorPos(&point) != 0;
    *x = known ? point.x : 0;
    *y = known ? point.y : 0;
    return known;
}

void BlockUserInput(bool block) {
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (user32 == nullptr) return;
    using BlockInputFunction = BOOL(WINAPI*)(BOOL);
    FARPROC found = GetProcAddress(user32, "BlockInput");
    if (found != nullptr) {
        reinterpret_cast<BlockInputFunction>(reinterpret_cast<void*>(found))(block ? TRUE : FALSE);
    }
    FreeLibrary(user32);
}

}  // namespace platform
