// The clipboard on Windows, in the format CF_TEXT (the ANSI code page).
#include <windows.h>

#include "platform/clipboard.h"

namespace platform {

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }

ClipboardRead ReadClipboardText(Window owner, char* out, uint32_t limit) {
    out[0] = '\0';
    if (!ClipboardHasText()) return ClipboardRead::NoText;
    // Held open by another program: the text is announced but out of reach.
    if (!OpenClipboard(reinterpret_cast<HWND>(owner))) return ClipboardRead::Unreadable;
    ClipboardRead result = ClipboardRead::Unreadable;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (text != nullptr) {
        // The block need not hold a terminator: never read beyond its size.
        SIZE_T blockSize = GlobalSize(data);
        uint32_t n = 0;
        while (n < limit && n < blockSize && text[n] != '\0') {
            out[n] = text[n];
            ++n;
        }
        out[n] = '\0';
        GlobalUnlock(data);
        result = ClipboardRead::Text;
    }
    CloseClipboard();
    return result;
}

bool WriteClipboardText(Window owner, const char* text) {
    SIZE_T length = lstrlenA(text);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
    if (block == nullptr) return false;
    char* copy = static_cast<char*>(GlobalLock(block));
    if (copy == nullptr) {
        GlobalFree(block);
        return false;
    }
    CopyMemory(copy, text, length + 1);
    GlobalUnlock(block);

    bool taken = false;
    if (OpenClipboard(reinterpret_cast<HWND>(owner))) {
        if (EmptyClipboard()) taken = SetClipboardData(CF_TEXT, block) != nullptr;
        CloseClipboard();
    }
    // The clipboard owns the block only once it has taken it.
    if (!taken) GlobalFree(block);
    return taken;
}

}  // namespace platform
