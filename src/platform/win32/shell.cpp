// The tray icon, the menus, the focus and the splash painting on Windows.
#include <windows.h>
// The shell's declarations need the ones above.
#include <shellapi.h>
#include <string.h>

#include "platform/shell.h"
#include "resources/resource_ids.h"

namespace platform {

static HWND H(Window w) { return reinterpret_cast<HWND>(w); }

// The first layout of the notification record, with a 64-byte tip: 88
// bytes in the 32-bit build; the 64-bit build's handles take 8 bytes each
// and are aligned to 8, which makes 104.
struct TrayRecordV1 {
    // The order and types of the fields must match the start of NOTIFYICONDATAA, since the record
    // is passed to the shell through a cast.
    DWORD size;
    HWND window;
    UINT id;
    UINT flags;
    UINT callbackMessage;
    HICON icon;
    CHAR tip[64];
};
constexpr DWORD kTrayRecordSize = sizeof(TrayRecordV1);
static_assert(kTrayRecordSize == NOTIFYICONDATAA_V1_SIZE, "the system's first layout");
static_assert(sizeof(void*) != 4 || kTrayRecordSize == 88, "88 bytes in the 32-bit build");
static_assert(sizeof(void*) != 8 || kTrayRecordSize == 104, "104 bytes in the 64-bit build");

// The shell knows an icon by its window and id together, so adding and deleting must use the same
// pair. Zeroing leaves the flags at 0, which is enough for a deletion.
static TrayRecordV1 Record(Window window, uint32_t id) {
    TrayRecordV1 record;
    memset(&record, 0, sizeof record);
    record.size = kTrayRecordSize;
    record.window = H(window);
    record.id = id;
    return record;
}

bool AddTrayIcon(Window window, uint32_t id, uint32_t callbackMessage, const char* tip) {
    TrayRecordV1 record = Record(window, id);
    record.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.callbackMessage = callbackMessage;
    record.icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PARVEL));
    // Copies at most 63 characters and always terminates, so a longer tip is cut.
    lstrcpynA(record.tip, tip, 64);
    return Shell_NotifyIconA(NIM_ADD, reinterpret_cast<NOTIFYICONDATAA*>(&record)) != 0;
}

bool DeleteTrayIcon(Window window, uint32_t id) {
    TrayRecordV1 record = Record(window, id);
    return Shell_NotifyIconA(NIM_DELETE, reinterpret_cast<NOTIFYICONDATAA*>(&record)) != 0;
}

// TRUE discards the window's changed copy of the menu and brings back the default one, so items
// added by AppendSystemMenuItem go with it.
void ResetSystemMenu(Window window) { GetSystemMenu(H(window), TRUE); }

void AppendSystemMenuItem(Window window, uint32_t id, const char* text) {
    HMENU menu = GetSystemMenu(H(window), FALSE);
    if (text == nullptr) {
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
        AppendMenuA(menu, MF_STRING, id, text);
    }
}

void ShowTrayMenu(Window owner, bool enabled, bool pauseChecked) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAYMENU));
    if (menu == nullptr) return;
    UINT state = MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, ID_TRAY_PAUSE, state);
    EnableMenuItem(menu, ID_TRAY_EXIT, state);
    CheckMenuItem(menu, ID_TRAY_PAUSE, MF_BYCOMMAND | (pauseChecked ? MF_CHECKED : MF_UNCHECKED));
    POINT cursor;
    GetCursorPos(&cursor);
    // Without the owner in the foreground, a click outside the menu would not close it. The
    // WM_NULL posted at the end belongs to the same known remedy.
    SetForegroundWindow(H(owner));
    // Returns once the menu is closed. With flags of 0 the choice is not returned but reaches the
    // owner as WM_COMMAND. The loaded menu is a bar, so its first submenu is what can pop up.
    TrackPopupMenuEx(GetSubMenu(menu, 0), 0, cursor.x, cursor.y, H(owner), nullptr);
    DestroyMenu(menu);
    PostMessageA(H(owner), WM_NULL, 0, 0);
}

void SetKeyboardFocus(Window window) { SetFocus(H(window)); }

void PaintCenteredText(Window window, const char* text, TextTop top) {
    PAINTSTRUCT paint;
    // BeginPaint marks the window as painted, so this belongs in the handling of WM_PAINT and
    // needs the EndPaint below.
    HDC dc = BeginPaint(H(window), &paint);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    RECT client;
    GetClientRect(H(window), &client);
    // The callback turns the client height and the height of a line into an offset: if it gives 80
    // for a client area 200 high, the text starts at 80.
    client.top += top(client.bottom - client.top, metrics.tmHeight);
    DrawTextA(dc, text, -1, &client, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    EndPaint(H(window), &paint);
}

void RepaintWindow(Window window) {
    // UpdateWindow has WM_PAINT handled before it returns, so the new picture does not wait for
    // the message loop.
    InvalidateRect(H(window), nullptr, TRUE);
    UpdateWindow(H(window));
}

}  // namespace platform
