// wintool: inspects and drives the desktop from outside, for the end-to-end
// tests. Windows are named by handle (hex) or by --title / --class.
//
//   wintool list                          top-level windows
//   wintool children WINDOW               child windows with their texts
//   wintool wait WINDOW [--timeout MS]    waits until the window exists
//   wintool gone WINDOW [--timeout MS]    waits until it no longer exists
//   wintool press WINDOW BUTTON-TEXT      clicks a button of the window
//   wintool close WINDOW                  asks the window to close
//   wintool post WINDOW MSG WPARAM LPARAM posts a message (numbers in decimal or 0x hex)
//   wintool send WINDOW MSG WPARAM LPARAM sends one and prints the result
//   wintool foreground                    the foreground window
//   wintool clipboard-get                 the clipboard's text (CF_TEXT); exit 1 when none
//   wintool clipboard-set TEXT            puts TEXT on the clipboard as CF_TEXT
//   wintool run [--cwd DIR] [--timeout MS] [--hex] EXE RAW-ARGS
//                                         starts EXE with the command line
//                                         "EXE" RAW-ARGS, waits for it and prints
//                                         its exit code; exit 1 when it had to be
//                                         ended at the time-out (default 30000),
//                                         2 when it could not be started.
//                                         With --hex, RAW-ARGS is given as hex
//                                         bytes (for texts that no shell passes
//                                         through unchanged); "-" means empty.
//   wintool key-state VK                  the virtual key (decimal or 0x hex):
//                                         "down toggled", each 0 or 1
//   wintool rect WINDOW                   the window's rectangle: left top right bottom
//   wintool focus WINDOW                  makes the window the foreground window
//                                         and prints the foreground window then
//   wintool type WINDOW TEXT              makes the window the foreground window and
//                                         types TEXT into its focused control with
//                                         the keyboard, a character event per letter
//   wintool key WINDOW VK                 the same with one press and release of a
//                                         virtual key (decimal or 0x hex)
//   wintool screen                        the screen's width and height in pixels
//   wintool ink WINDOW                    how many pixels of the window's client
//                                         area are darker than light grey
//   wintool version-info EXE              the program's version as Windows reads it
//                                         (GetFileVersionInfo): "fixed FILE PRODUCT",
//                                         then "KEY\tVALUE" per string; exit 1 when none
//   wintool icon EXE SIZE                 the program's icons: "groups N" (ExtractIconEx),
//                                         then "extracted RRGGBB" for the first group's
//                                         large icon and "loaded W H RRGGBB" for the
//                                         icon IDI_PARVEL at SIZE pixels: the colour of the
//                                         centre pixel; exit 1 when there is none
//
// WINDOW is a handle like 0x1234, or --title TEXT [--class NAME], or
// --class NAME alone. Texts are printed with \n, \r, \t and \\ escaped.
// Exit code 0 on success, 1 when the window is not there, 2 on bad usage.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <shellapi.h>

#include "client_pixels.h"
#include "resources/resource_ids.h"

namespace {

void PrintEscaped(const char* text) {
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '\n': fputs("\\n", stdout); break;
            case '\r': fputs("\\r", stdout); break;
            case '\t': fputs("\\t", stdout); break;
            case '\\': fputs("\\\\", stdout); break;
            default: fputc(*p, stdout);
        }
    }
}

void TextOf(HWND window, char* out, int size) {
    out[0] = '\0';
    DWORD_PTR length = 0;
    // WM_GETTEXT reads controls of other processes too, which GetWindowText does not.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, WPARAM(size), LPARAM(out), SMTO_ABORTIFHUNG, 2000,
                             &length)) {
        out[0] = '\0';
    }
    out[size - 1] = '\0';
}

void PrintWindow(HWND window) {
    char className[256], text[4096];
    GetClassNameA(window, className, sizeof className);
    TextOf(window, text, sizeof text);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    printf("%p\t%s\t%d\t%lu\t%ld\t", (void*)window, className, IsWindowVisible(window) ? 1 : 0,
           (unsigned long)pid, (long)GetDlgCtrlID(window));
    PrintEscaped(text);
    fputc('\n', stdout);
}

BOOL CALLBACK PrintOne(HWND window, LPARAM) {
    PrintWindow(window);
    return TRUE;
}

struct Target {
    const char* title = nullptr;
    const char* className = nullptr;
    HWND handle = nullptr;
};

HWND Find(const Target& t) {
    if (t.handle != nullptr) return IsWindow(t.handle) ? t.handle : nullptr;
    return FindWindowA(t.className, t.title);
}

// Reads WINDOW from argv starting at *i; false on bad usage.
bool ParseTarget(int argc, char** argv, int* i, Target* t) {
    while (*i < argc) {
        if (strcmp(argv[*i], "--title") == 0 && *i + 1 < argc) {
            t->title = argv[*i + 1];
            *i += 2;
        } else if (strcmp(argv[*i], "--class") == 0 && *i + 1 < argc) {
            t->className = argv[*i + 1];
            *i += 2;
        } else if (t->title == nullptr && t->className == nullptr && t->handle == nullptr &&
                   argv[*i][0] == '0') {
            t->handle = (HWND)(uintptr_t)strtoull(argv[*i], nullptr, 16);
            *i += 1;
            return true;
        } else {
            break;
        }
    }
    return t->title != nullptr || t->className != nullptr || t->handle != nullptr;
}

int TimeoutArg(int argc, char** argv, int i) {
    for (; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--timeout") == 0) return atoi(argv[i + 1]);
    }
    return 10000;
}

struct ButtonSearch {
    const char* text;
    HWND found;
};

// Compares a button text with the wanted one, ignoring the '&' of mnemonics.
bool SameButtonText(const char* label, const char* wanted) {
    char plain[256];
    int n = 0;
    for (const char* p = label; *p && n < 255; ++p) {
        if (*p != '&') plain[n++] = *p;
    }
    plain[n] = '\0';
    return lstrcmpiA(plain, wanted) == 0;
}

BOOL CALLBACK FindButton(HWND window, LPARAM param) {
    ButtonSearch* search = reinterpret_cast<ButtonSearch*>(param);
    char className[64], text[256];
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, "Button") != 0) return TRUE;
    TextOf(window, text, sizeof text);
    if (!SameButtonText(text, search->text)) return TRUE;
    search->found = window;
    return FALSE;
}

// The clipboard may be open in another program for a moment: try a while.
bool OpenClipboardSoon() {
    for (int i = 0; i < 40; ++i) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(50);
    }
    return false;
}

int ClipboardGet() {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboardSoon()) return 1;
    int code = 1;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (text != nullptr) {
        PrintEscaped(text);
        fputc('\n', stdout);
        GlobalUnlock(data);
        code = 0;
    }
    CloseClipboard();
    return code;
}

int ClipboardSet(const char* text) {
    size_t size = strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr) return 1;
    void* copy = GlobalLock(block);
    if (copy == nullptr) {
        GlobalFree(block);
        return 1;
    }
    memcpy(copy, text, size);
    GlobalUnlock(block);
    if (!OpenClipboardSoon()) {
        GlobalFree(block);
        return 1;
    }
    bool taken = EmptyClipboard() && SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!taken) GlobalFree(block);
    return taken ? 0 : 1;
}

int Usage() {
    fputs(
        "usage: wintool list | children W | wait W | gone W | press W TEXT | close W |\n"
        "       post W MSG WP LP | send W MSG WP LP | foreground | focus W | rect W |\n"
        "       type W TEXT | key W VK | ink W | screen |\n"
        "       clipboard-get | clipboard-set TEXT | key-state VK |\n"
        "       version-info EXE | icon EXE SIZE |\n"
        "       run [--cwd DIR] [--timeout MS] [--hex] EXE RAW-ARGS\n",
        stderr);
    return 2;
}

// Turns hex digits into bytes; false on a bad digit or an odd count.
bool DecodeHex(const char* hex, char* out, size_t size) {
    size_t n = 0;
    if (strcmp(hex, "-") == 0) hex = "";
    for (const char* p = hex; *p; p += 2) {
        if (p[1] == '\0' || n + 1 >= size) return false;
        char pair[3] = {p[0], p[1], '\0'};
        char* end = nullptr;
        unsigned long value = strtoul(pair, &end, 16);
        if (end != pair + 2) return false;
        out[n++] = char(value);
    }
    out[n] = '\0';
    return true;
}

// Starts EXE with exactly '"EXE" RAW-ARGS' (or '"EXE"' when RAW-ARGS is
// empty), so that the program sees the command line unchanged.
int Run(int argc, char** argv, int i) {
    const char* cwd = nullptr;
    DWORD timeout = 30000;
    bool hex = false;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--cwd") == 0 && i + 1 < argc) {
            cwd = argv[++i];
        } else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout = DWORD(strtoul(argv[++i], nullptr, 0));
        } else if (strcmp(argv[i], "--hex") == 0) {
            hex = true;
        } else {
            break;
        }
    }
    if (i >= argc) return Usage();
    const char* exe = argv[i++];
    static char args[32768], commandLine[33000];
    args[0] = '\0';
    if (hex) {
        if (i + 1 != argc || !DecodeHex(argv[i], args, sizeof args)) return Usage();
    } else {
        // The remaining words, joined by single spaces.
        size_t n = 0;
        for (; i < argc; ++i) {
            size_t length = strlen(argv[i]);
            if (n + length + 2 >= sizeof args) return Usage();
            if (n > 0) args[n++] = ' ';
            memcpy(args + n, argv[i], length);
            n += length;
        }
        args[n] = '\0';
    }
    if (args[0] != '\0') {
        snprintf(commandLine, sizeof commandLine, "\"%s\" %s", exe, args);
    } else {
        snprintf(commandLine, sizeof commandLine, "\"%s\"", exe);
    }
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(exe, commandLine, nullptr, nullptr, FALSE, 0, nullptr, cwd, &startup,
                        &process)) {
        fprintf(stderr, "wintool: cannot start %s (error %lu)\n", exe,
                (unsigned long)GetLastError());
        return 2;
    }
    CloseHandle(process.hThread);
    int code = 0;
    if (WaitForSingleObject(process.hProcess, timeout) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
        WaitForSingleObject(process.hProcess, 5000);
        code = 1;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    printf("%ld\n", (long)exitCode);
    return code;
}

// "down toggled" for a virtual key: down is the system-wide state
// (GetAsyncKeyState), toggled is GetKeyState as this thread sees it. Under
// Wine 8 a new thread sees no toggles at all, and attaching to another
// thread's input clears that thread's key state, so there a Caps Lock toggle
// is read from the case of typed letters instead.
int KeyState(const char* vk) {
    int key = int(strtoul(vk, nullptr, 0));
    bool down = (GetAsyncKeyState(key) & 0x8000) != 0;
    bool toggled = (GetKeyState(key) & 1) != 0;
    printf("%d %d\n", down ? 1 : 0, toggled ? 1 : 0);
    return 0;
}

// Makes the window the foreground one; foreground locks do not apply to a
// program that has just started and has no window of its own yet.
int Focus(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    for (int i = 0; i < 40; ++i) {
        SetForegroundWindow(window);
        if (GetForegroundWindow() == window) break;
        Sleep(50);
    }
    HWND now = GetForegroundWindow();
    if (now != nullptr) PrintWindow(now);
    return now == window ? 0 : 1;
}

void SendKey(WORD vk, WORD scan, DWORD flags) {
    INPUT input;
    memset(&input, 0, sizeof input);
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
    Sleep(20);
}

// Types the text as the keyboard would: each character (code page 1252)
// as a Unicode key event, pressed and released.
int Type(HWND window, const char* text) {
    if (Focus(window) != 0) return 1;
    for (const char* p = text; *p; ++p) {
        WCHAR wide = 0;
        MultiByteToWideChar(1252, 0, p, 1, &wide, 1);
        SendKey(0, wide, KEYEVENTF_UNICODE);
        SendKey(0, wide, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
    }
    Sleep(100);
    return 0;
}

int Key(HWND window, const char* vk) {
    if (Focus(window) != 0) return 1;
    WORD key = WORD(strtoul(vk, nullptr, 0));
    WORD scan = WORD(MapVirtualKeyA(key, 0));
    SendKey(key, scan, 0);
    SendKey(key, scan, KEYEVENTF_KEYUP);
    Sleep(100);
    return 0;
}

// Counts the dark pixels of the client area.
int Ink(HWND window) {
    long dark = 0;
    bool painted = LookAtClientPixels(window, [&](uint32_t p) {
        dark += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 0xA0;
        return true;
    });
    if (!painted) return 1;
    printf("%ld\n", dark);
    return 0;
}

// "a.b.c.d" of the two halves of a fixed version number.
void PrintVersion(DWORD high, DWORD low) {
    printf("%lu.%lu.%lu.%lu", (unsigned long)HIWORD(high), (unsigned long)LOWORD(high),
           (unsigned long)HIWORD(low), (unsigned long)LOWORD(low));
}

int VersionInfo(const char* exe) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(exe, &ignored);
    if (size == 0) return 1;
    static char block[65536];
    if (size > sizeof block || !GetFileVersionInfoA(exe, 0, size, block)) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\", reinterpret_cast<void**>(&fixed), &length)) return 1;
    fputs("fixed ", stdout);
    PrintVersion(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    fputc(' ', stdout);
    PrintVersion(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    fputc('\n', stdout);
    WORD* translation = nullptr;
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < 4) {
        return 0;
    }
    const char* keys[] = {"FileVersion",      "ProductVersion",  "ProductName",
                          "CompanyName",      "FileDescription", "LegalCopyright",
                          "OriginalFilename", "InternalName",    "Comments"};
    for (const char* key : keys) {
        char path[128];
        snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0],
                 translation[1], key);
        char* value = nullptr;
        if (VerQueryValueA(block, path, reinterpret_cast<void**>(&value), &length) && value) {
            printf("%s\t", key);
            PrintEscaped(value);
            fputc('\n', stdout);
        }
    }
    return 0;
}

// The colour of the icon's centre pixel, drawn onto white, as RRGGBB.
unsigned long CentreColour(HICON icon, int size) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    COLORREF colour = GetPixel(dc, size / 2, size / 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return (unsigned long)(GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
}

int Icon(const char* exe, int size) {
    UINT groups = ExtractIconExA(exe, -1, nullptr, nullptr, 0);
    printf("groups %u\n", groups);
    HICON large = nullptr;
    if (groups > 0 && ExtractIconExA(exe, 0, &large, nullptr, 1) > 0 && large != nullptr) {
        printf("extracted %06lx\n", CentreColour(large, GetSystemMetrics(SM_CXICON)));
        DestroyIcon(large);
    }
    HMODULE module = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return 1;
    HICON icon = static_cast<HICON>(
        LoadImageA(module, MAKEINTRESOURCEA(IDI_PARVEL), IMAGE_ICON, size, size, 0));
    int code = 1;
    ICONINFO info;
    if (icon != nullptr && GetIconInfo(icon, &info)) {
        BITMAP bitmap;
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        printf("loaded %ld %ld %06lx\n", (long)bitmap.bmWidth, (long)bitmap.bmHeight,
               CentreColour(icon, size));
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
        code = 0;
    }
    FreeLibrary(module);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const char* verb = argv[1];
    if (strcmp(verb, "list") == 0) {
        EnumWindows(PrintOne, 0);
        return 0;
    }
    if (strcmp(verb, "foreground") == 0) {
        HWND window = GetForegroundWindow();
        if (window == nullptr) return 1;
        PrintWindow(window);
        return 0;
    }
    if (strcmp(verb, "screen") == 0) {
        printf("%d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return 0;
    }
    if (strcmp(verb, "clipboard-get") == 0) return ClipboardGet();
    if (strcmp(verb, "clipboard-set") == 0) return argc == 3 ? ClipboardSet(argv[2]) : Usage();
    if (strcmp(verb, "run") == 0) return Run(argc, argv, 2);
    if (strcmp(verb, "key-state") == 0) return argc == 3 ? KeyState(argv[2]) : Usage();
    if (strcmp(verb, "version-info") == 0) return argc == 3 ? VersionInfo(argv[2]) : Usage();
    if (strcmp(verb, "icon") == 0) return argc == 4 ? Icon(argv[2], atoi(argv[3])) : Usage();
    int i = 2;
    Target target;
    if (!ParseTarget(argc, argv, &i, &target)) return Usage();

    if (strcmp(verb, "wait") == 0 || strcmp(verb, "gone") == 0) {
        bool wantPresent = strcmp(verb, "wait") == 0;
        DWORD deadline = GetTickCount() + DWORD(TimeoutArg(argc, argv, i));
        for (;;) {
            HWND window = Find(target);
            bool present = window != nullptr;
            if (present == wantPresent) {
                if (present) PrintWindow(window);
                return 0;
            }
            if (int(GetTickCount() - deadline) >= 0) return 1;
            Sleep(50);
        }
    }
    HWND window = Find(target);
    if (window == nullptr) return 1;
    if (strcmp(verb, "children") == 0) {
        EnumChildWindows(window, PrintOne, 0);
        return 0;
    }
    if (strcmp(verb, "press") == 0) {
        if (i >= argc) return Usage();
        ButtonSearch search = {argv[i], nullptr};
        EnumChildWindows(window, FindButton, LPARAM(&search));
        if (search.found == nullptr) return 1;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(search.found), BN_CLICKED),
                     LPARAM(search.found));
        return 0;
    }
    if (strcmp(verb, "focus") == 0) return Focus(window);
    if (strcmp(verb, "type") == 0) return i < argc ? Type(window, argv[i]) : Usage();
    if (strcmp(verb, "key") == 0) return i < argc ? Key(window, argv[i]) : Usage();
    if (strcmp(verb, "ink") == 0) return Ink(window);
    if (strcmp(verb, "rect") == 0) {
        RECT r;
        if (!GetWindowRect(window, &r)) return 1;
        printf("%ld %ld %ld %ld\n", (long)r.left, (long)r.top, (long)r.right, (long)r.bottom);
        return 0;
    }
    if (strcmp(verb, "close") == 0) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (strcmp(verb, "post") == 0 || strcmp(verb, "send") == 0) {
        if (i + 3 > argc) return Usage();
        UINT message = UINT(strtoul(argv[i], nullptr, 0));
        WPARAM wparam = WPARAM(strtoull(argv[i + 1], nullptr, 0));
        LPARAM lparam = LPARAM(strtoll(argv[i + 2], nullptr, 0));
        if (verb[0] == 'p') return PostMessageA(window, message, wparam, lparam) ? 0 : 1;
        DWORD_PTR result = 0;
        SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 5000, &result);
        printf("%ld\n", (long)result);
        return 0;
    }
    return Usage();
}
