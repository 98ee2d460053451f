// Message boxes and string resources on Windows.
#include <windows.h>

#include "platform/ui.h"

namespace platform {

// Wraps the ANSI Win32 calls for message boxes, string resources and modal dialogs, so that
// callers deal in Window values and plain char buffers. RunDialog keeps its handler in a
// file-level variable, and DialogProcedure forwards the dialog's messages to it until EndDialogNow
// ends the dialog. The item functions take the dialog handle that the handler receives.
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

namespace {

DialogHandler currentDialogHandler = nullptr;

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (currentDialogHandler == nullptr) return FALSE;
    // FALSE tells the dialog manager that the message was not handled, so its default processing
    // follows.
    return currentDialogHandler(reinterpret_cast<Window>(dialog), message, wparam, lparam) ? TRUE
                                                                                           : FALSE;
}

}  // namespace

intptr_t RunDialog(int resourceId, Window owner, DialogHandler handler) {
    // One modal dialog at a time: the program has one thread.
    DialogHandler previous = currentDialogHandler;
    currentDialogHandler = handler;
    // Blocks until the dialog ends; its first messages arrive inside this call, so the handler
    // must already be set.
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId),
                                     reinterpret_cast<HWND>(owner), DialogProcedure, 0);
    // Gives an outer dialog its handler back when this one was opened from within it.
    currentDialogHandler = previous;
    return result;
}

void EndDialogNow(Window dialog, intptr_t code) { EndDialog(reinterpret_cast<HWND>(dialog), code); }

bool SetDialogItemText(Window dialog, int itemId, const char* text) {
    return SetDlgItemTextA(reinterpret_cast<HWND>(dialog), itemId, text) != 0;
}

int GetDialogItemText(Window dialog, int itemId, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    int length = int(GetDlgItemTextA(reinterpret_cast<HWND>(dialog), itemId, out, outSize));
    // Keeps the terminator inside the buffer: with outSize 8 the length is at most 7.
    if (length >= outSize) length = outSize - 1;
    out[length < 0 ? 0 : length] = '\0';
    return length;
}

void SetPasswordCharacter(Window dialog, int itemId, char c) {
    // Without the unsigned step, a character above 127 could sign-extend into a huge WPARAM.
    SendDlgItemMessageA(reinterpret_cast<HWND>(dialog), itemId, EM_SETPASSWORDCHAR,
                        WPARAM(static_cast<unsigned char>(c)), 0);
}

}  // namespace platform
