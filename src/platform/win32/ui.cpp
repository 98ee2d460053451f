// Message boxes and string resources on Windows.
#include <windows.h>

#include "platform/ui.h"

namespace platform {

int ShowMessageBox(Window owner, const char* text, const char* caption, uint32_t flags) {
    return MessageBoxA(reinterpret_cast<HWND>(owner), text, caption, flags);
}

int LoadResourceString(int id, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    int length = LoadStringA(GetModuleHandleA(nullptr), UINT(id), out, outSize);
    if (length <= 0) {
        out[0] = '\0';
        return 0;
    }
    return length;
}

}  // namespace platform
