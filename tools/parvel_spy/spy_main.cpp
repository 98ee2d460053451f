// parvel-spy: a window for script authors that follows the mouse and shows
// the window under it (title, class, program, place, state, the texts of
// its controls, the control and the point under the mouse) with the lines
// a script needs to find and click it. The Pause key or the Freeze box
// holds what it shows; while the mouse is over the spy itself it keeps its
// last reading, so that its box and button stay reachable.
//
//   parvel-spy                                 the window
//   parvel-spy --report FILE --at X,Y          the report for a screen point
//   parvel-spy --report FILE --window HANDLE   the report for a window (hex)
//
// A report is written to FILE (CR LF line ends); the exit code is 0 when a
// window was reported, 1 when none is there, 2 for a wrong command line and
// 3 when the file cannot be written.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lang/text.h"
#include "platform/clipboard.h"
#include "platform/window_info.h"
#include "tools/parvel_spy/spy_report.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 200;
constexpr int kFreezeHotkey = 1;
constexpr int kIdFreeze = 100;
constexpr int kIdCopy = 101;
constexpr int kIdText = 102;

HWND mainWindow, freezeBox, copyButton, textField;
HFONT textFont, uiFont;
WNDPROC editProc;
spy::SpyReport shown;
std::string shownText;
int dpi = 96;
// While the spy counts what a line matches, its own text field reads as
// empty, as it does to a script: another program's GetWindowTextA gets a
// field's caption, which typing or WM_SETTEXT into an edit field leaves as
// it was made (empty here). In-process it would send WM_GETTEXT and read
// the whole report, which holds every text of the window it is about.
bool counting = false;

// What the report depends on; it is read again only when one of these
// changed, so that the spy costs next to nothing while the mouse rests.
// The mouse is looked at every poll, the window's texts once a second.
struct Watched {
    HWND top = nullptr;
    POINT cursor = {0, 0};
    int topWindows = 0;  // a window opened or closed: the counts may change
    uint32_t title = 0;  // hashes of the title and of the controls' texts
    int controls = 0;
    uint32_t texts = 0;
};
constexpr int kPollsBetweenTextLooks = 5;
int pollsSinceTextLook = 0;
Watched watched;

int Scaled(int pixelsAt96) { return MulDiv(pixelsAt96, dpi, 96); }

platform::Window AsWindow(HWND h) { return reinterpret_cast<platform::Window>(h); }

void Layout() {
    RECT client;
    GetClientRect(mainWindow, &client);
    int margin = Scaled(6), row = Scaled(26);
    MoveWindow(freezeBox, margin, margin, Scaled(220), row, TRUE);
    MoveWindow(copyButton, margin + Scaled(228), margin, Scaled(110), row, TRUE);
    int top = margin * 2 + row;
    MoveWindow(textField, margin, top, client.right - 2 * margin, client.bottom - top - margin,
               TRUE);
}

void MakeFonts() {
    if (textFont != nullptr) DeleteObject(textFont);
    if (uiFont != nullptr) DeleteObject(uiFont);
    textFont = CreateFontA(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    uiFont = CreateFontA(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    SendMessageA(textField, WM_SETFONT, WPARAM(textFont), TRUE);
    SendMessageA(freezeBox, WM_SETFONT, WPARAM(uiFont), TRUE);
    SendMessageA(copyButton, WM_SETFONT, WPARAM(uiFont), TRUE);
}

bool Frozen() { return SendMessageA(freezeBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

uint32_t HashText(uint32_t hash, const char* text) {
    for (const char* c = text; *c != '\0'; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return (hash ^ 0xffu) * 16777619u;  // ends the text: "ab","c" is not "a","bc"
}

BOOL CALLBACK CountTop(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK HashControl(HWND child, LPARAM param) {
    Watched* w = reinterpret_cast<Watched*>(param);
    static char text[kMaxText];
    GetWindowTextA(child, text, sizeof text);
    w->texts = HashText(w->texts, text);
    ++w->controls;
    return TRUE;
}

Watched Look(POINT cursor, HWND top) {
    Watched now;
    now.top = top;
    now.cursor = cursor;
    if (top == nullptr) return now;
    EnumWindows(CountTop, reinterpret_cast<LPARAM>(&now.topWindows));
    static char title[kMaxText];
    GetWindowTextA(top, title, sizeof title);
    now.title = HashText(2166136261u, title);
    now.texts = 2166136261u;
    EnumChildWindows(top, HashControl, reinterpret_cast<LPARAM>(&now));
    return now;
}

void Show(const spy::SpyReport& report) {
    std::string text = spy::FormatReport(report);
    if (text == shownText) return;
    shownText = text;
    SetWindowTextA(textField, text.c_str());
}

void Poll() {
    if (Frozen()) return;
    POINT cursor;
    if (!GetCursorPos(&cursor)) return;
    HWND under = WindowFromPoint(cursor);
    if (under != nullptr && GetAncestor(under, GA_ROOT) == mainWindow) return;
    HWND top =
        reinterpret_cast<HWND>(platform::TopWindowAt(cursor.x, cursor.y, AsWindow(mainWindow)));
    bool moved = top != watched.top || cursor.x != watched.cursor.x || cursor.y != watched.cursor.y;
    if (!moved && ++pollsSinceTextLook < kPollsBetweenTextLooks) return;  // the mouse rests
    pollsSinceTextLook = 0;
    Watched now = Look(cursor, top);
    bool otherWindow = now.top != watched.top || now.topWindows != watched.topWindows ||
                       now.title != watched.title || (top != nullptr && shown.window == nullptr);
    bool otherTexts = now.controls != watched.controls || now.texts != watched.texts;
    watched = now;
    if (otherWindow) {
        counting = true;
        shown = spy::ReportForPoint(cursor.x, cursor.y, AsWindow(mainWindow));
        counting = false;
    } else if (top == nullptr) {
        return;
    } else if (otherTexts) {
        counting = true;
        spy::RefreshControls(&shown);
        counting = false;
        spy::MovePoint(&shown, cursor.x, cursor.y);
    } else if (moved) {
        // Only the mouse moved within the window: its place and the control
        // under it change, the lines for the window do not.
        spy::MovePoint(&shown, cursor.x, cursor.y);
    } else {
        return;
    }
    Show(shown);
}

LRESULT CALLBACK TextFieldProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (counting && message == WM_GETTEXT) {
        if (wparam > 0) reinterpret_cast<char*>(lparam)[0] = '\0';
        return 0;
    }
    if (counting && message == WM_GETTEXTLENGTH) return 0;
    return CallWindowProcA(editProc, window, message, wparam, lparam);
}

void CopyLines() {
    std::string lines = spy::FormatScriptLines(shown, true);
    if (!lines.empty()) platform::WriteClipboardText(AsWindow(mainWindow), lines.c_str());
}

LRESULT CALLBACK SpyWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            HINSTANCE instance = GetModuleHandleA(nullptr);
            freezeBox = CreateWindowA("button", "&Freeze (Pause key)",
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0,
                                      0, window, HMENU(kIdFreeze), instance, nullptr);
            copyButton = CreateWindowA("button", "&Copy lines", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                       0, 0, 0, 0, window, HMENU(kIdCopy), instance, nullptr);
            // Long lines wrap at the field's width, which follows the window;
            // what does not fit in height scrolls.
            textField = CreateWindowExA(
                WS_EX_CLIENTEDGE, "edit", "",
                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                0, 0, 0, window, HMENU(kIdText), instance, nullptr);
            editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                textField, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextFieldProc)));
            mainWindow = window;
            MakeFonts();
            Layout();
            SetTimer(window, kPollTimer, kPollMs, nullptr);
            RegisterHotKey(window, kFreezeHotkey, 0, VK_PAUSE);
            return 0;
        }
        case WM_SIZE: Layout(); return 0;
        case WM_TIMER: Poll(); return 0;
        case WM_HOTKEY:
            SendMessageA(freezeBox, BM_SETCHECK, Frozen() ? BST_UNCHECKED : BST_CHECKED, 0);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wparam) == kIdCopy) CopyLines();
            return 0;
        case 0x02E0: {  // the window moved to a screen of another DPI
            dpi = HIWORD(wparam);
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            MakeFonts();
            Layout();
            return 0;
        }
        case WM_DESTROY:
            KillTimer(window, kPollTimer);
            UnregisterHotKey(window, kFreezeHotkey);
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

int RunWindow(HINSTANCE instance) {
    HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    WNDCLASSA c = {};
    c.lpfnWndProc = SpyWindowProc;
    c.hInstance = instance;
    c.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(101));
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    c.lpszClassName = "ParvelSpy";
    if (!RegisterClassA(&c)) return 1;
    // The window fits the screen's work area (at 144 DPI its wished size
    // is taller than a 768-row screen).
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int width = Scaled(560), height = Scaled(520);
    if (width > work.right - work.left) width = work.right - work.left;
    if (height > work.bottom - work.top) height = work.bottom - work.top;
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "ParvelSpy", "Parvel Spy", WS_OVERLAPPEDWINDOW,
                                  work.right - width, work.top, width, height, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return int(message.wParam);
}

// The command line's words, split at blanks with double quotes grouping.
std::string NextWord(const char*& at) {
    while (*at == ' ' || *at == '\t')
        ++at;
    std::string word;
    bool quoted = false;
    for (; *at != '\0' && (quoted || (*at != ' ' && *at != '\t')); ++at) {
        if (*at == '"')
            quoted = !quoted;
        else
            word += *at;
    }
    return word;
}

const char kUsage[] =
    "parvel-spy [--report FILE (--at X,Y | --window HANDLE)]\r\n\r\n"
    "Without options: a window that shows the window under the mouse.\r\n"
    "--report FILE writes the report for a screen point or a window to FILE.\r\n";

// A wrong command line: told in FILE when one was named (a program driving
// the spy must not be left waiting for a box), else in a box.
int Usage(const std::string& file) {
    FILE* out = file.empty() ? nullptr : fopen(file.c_str(), "wb");
    if (out != nullptr) {
        fputs(kUsage, out);
        fclose(out);
    } else {
        MessageBoxA(nullptr, kUsage, "Parvel Spy", MB_OK | MB_ICONINFORMATION);
    }
    return 2;
}

int WriteReport(const std::string& file, const spy::SpyReport& report) {
    FILE* out = fopen(file.c_str(), "wb");
    if (out == nullptr) return 3;
    std::string text = spy::FormatReport(report);
    bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
    if (fclose(out) != 0 || !written) return 3;
    return report.window != nullptr ? 0 : 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const char* at = commandLine;
    std::string first = NextWord(at);
    if (first.empty()) return RunWindow(instance);
    if (first != "--report") return Usage("");
    std::string file = NextWord(at), how = NextWord(at), what = NextWord(at);
    if (file.empty() || !NextWord(at).empty()) return Usage(file);
    if (how == "--at") {
        long x = 0, y = 0;
        char tail = 0;
        if (sscanf(what.c_str(), "%ld,%ld%c", &x, &y, &tail) != 2) return Usage(file);
        return WriteReport(file, spy::ReportForPoint(int32_t(x), int32_t(y), nullptr));
    }
    if (how == "--window") {
        char* end = nullptr;
        unsigned long long handle = strtoull(what.c_str(), &end, 16);  // hex, 0x optional
        if (what.empty() || *end != '\0' || handle == 0) return Usage(file);
        HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
        return WriteReport(file, spy::ReportForWindow(AsWindow(window)));
    }
    return Usage(file);
}
