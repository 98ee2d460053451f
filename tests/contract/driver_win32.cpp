// Contract driver for Windows: a thread waits for the box to appear and
// presses the wanted button, as a user would. Other programs are this test
// program started again with --contract-child (see RunAsChild).
#include <windows.h>
// (after windows.h, whose types it uses)
#include <commctrl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client_pixels.h"
#include "contract/driver.h"
#include "resources/resource_ids.h"

namespace contract {

namespace {

// What the user does once a window of the class and caption is shown.
enum class Act { PressButton, TypeAndConfirm, ChooseFile, PickMenuItem };

// One arranged action of the user. The test's thread fills it in and hands it to the helper
// thread, which deletes it.
struct Answer {
    Act act;
    char className[32];
    char caption[256];
    int reply;        // the button to press, or the menu item's position
    char text[1024];  // what is typed
    bool cancel;
};

// The one helper that may be under way; null when no answer is pending.
HANDLE answerThread = nullptr;

// Sends the dialog what a click on the button would send. The message is posted, so the helper
// does not wait while the dialog handles it.
void Press(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void PostKey(HWND window, WPARAM key) {
    // The last argument is the key's state: a repeat count of 1, and for the release also the two
    // top bits, which say that the key was down and is going up.
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

void Perform(const Answer& answer, HWND window) {
    switch (answer.act) {
        case Act::PressButton: Press(window, answer.reply); break;
        case Act::TypeAndConfirm:
            // Setting the text returns only after the field has taken it, so the press posted next
            // finds it in place.
            SetDlgItemTextA(window, 1000, answer.text);
            Press(window, 1002);
            break;
        case Act::ChooseFile:
            if (answer.cancel) {
                Press(window, IDCANCEL);
                break;
            }
            // The file name field of the dialog: a combo box in the
            // Explorer style, an edit field in the old one.
            if (GetDlgItem(window, 0x47C) != nullptr) {
                SetDlgItemTextA(window, 0x47C, answer.text);
            } else {
                SetDlgItemTextA(window, 0x480, answer.text);
            }
            Press(window, IDOK);
            break;
        case Act::PickMenuItem:
            Sleep(200);  // let the menu take the keyboard
            // Down goes out once more than the position, because the first one only moves onto
            // item 0: position 2 takes three.
            for (int i = 0; i < answer.reply; ++i)
                PostKey(window, VK_DOWN);
            PostKey(window, VK_DOWN);
            PostKey(window, VK_RETURN);
            Sleep(200);
            // Enter on a greyed item leaves the menu open, and the program would stay in its menu
            // loop without this Escape.
            if (IsWindow(window) && IsWindowVisible(window)) PostKey(window, VK_ESCAPE);
            break;
    }
}

// Looks every 50 ms, acts on the first match and ends. If nothing shows up in time it ends without
// acting, and the answer is freed either way.
DWORD WINAPI ActWhenShown(void* param) {
    Answer* answer = static_cast<Answer*>(param);
    for (int i = 0; i < 400; ++i) {  // up to 20 s
        // An empty caption is passed as null, which matches any title; menu windows are looked for
        // by class alone.
        HWND window =
            FindWindowA(answer->className, answer->caption[0] != '\0' ? answer->caption : nullptr);
        // A dialog can be found before it is shown, while it is still being set up, so being
        // visible is required too.
        if (window != nullptr && IsWindowVisible(window)) {
            Perform(*answer, window);
            break;
        }
        Sleep(50);
    }
    delete answer;
    return 0;
}

void Arrange(Answer* answer) {
    // Waits for the earlier helper, so that its handle is not overwritten and two helpers never go
    // for the same box. An answer therefore has to be arranged after the box before it has come
    // up; otherwise this call blocks until that helper gives up.
    FinishAnswers();
    answerThread = CreateThread(nullptr, 0, ActWhenShown, answer, 0, nullptr);
}

Answer* NewAnswer(Act act, const char* className, const char* caption) {
    // The parentheses zero all fields, so an action needs to set only those it uses.
    Answer* answer = new Answer();
    answer->act = act;
    // lstrcpynA cuts what is too long and always terminates: a class name keeps at most 31
    // characters.
    lstrcpynA(answer->className, className, sizeof answer->className);
    lstrcpynA(answer->caption, caption != nullptr ? caption : "", sizeof answer->caption);
    return answer;
}

// The clipboard holder: a thread with a window of its own, since a
// clipboard opened without an owner window does not keep others out.
HANDLE holderThread = nullptr;
// Set by the holder once it has tried to open the clipboard.
HANDLE holderOpened = nullptr;
// Set by HoldClipboard to let the holder go.
HANDLE holderRelease = nullptr;

// Opens, closes and cleans up on one thread, because a window can be destroyed only by the thread
// that created it.
DWORD WINAPI HoldOpen(void*) {
    HWND window = CreateWindowExA(0, "STATIC", "clipboard holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    bool opened = OpenClipboard(window) != 0;
    // Signalled even when opening failed, so that HoldClipboard does not sit out its full wait.
    SetEvent(holderOpened);
    // The limit frees the clipboard after 30 s even if a test never releases it.
    WaitForSingleObject(holderRelease, 30000);
    if (opened) CloseClipboard();
    DestroyWindow(window);
    return 0;
}

}  // namespace

// Nothing is reset here: files, registry keys and the current directory outlast a test, which has
// to undo its own changes.
void Setup() {}

void AnswerNextBox(const char* caption, int reply) {
    // "#32770" is the system's window class for dialogs, which message boxes share.
    Answer* answer = NewAnswer(Act::PressButton, "#32770", caption);
    answer->reply = reply;
    Arrange(answer);
}

void AnswerNextInput(const char* title, const char* text) {
    Answer* answer = NewAnswer(Act::TypeAndConfirm, "#32770", title);
    lstrcpynA(answer->text, text, sizeof answer->text);
    Arrange(answer);
}

void AnswerNextFileDialog(const char* title, const char* path) {
    Answer* answer = NewAnswer(Act::ChooseFile, "#32770", title);
    // A null path means cancel, and the text then stays empty.
    answer->cancel = path == nullptr;
    if (path != nullptr) lstrcpynA(answer->text, path, sizeof answer->text);
    Arrange(answer);
}

void ChooseNextMenuItem(uint32_t command) {
    // The item's position in the program's tray menu.
    int position = 0;
    // Loads a second copy of the menu just to count positions; the menu on screen is not touched.
    // A command that is not found leaves position 0, the first item.
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_TRAYMENU));
    HMENU popup = menu != nullptr ? GetSubMenu(menu, 0) : nullptr;
    for (int i = 0; popup != nullptr && i < GetMenuItemCount(popup); ++i) {
        if (GetMenuItemID(popup, i) == command) position = i;
    }
    if (menu != nullptr) DestroyMenu(menu);
    // "#32768" is the system's class for popup menus, which carry no caption to look for.
    Answer* answer = NewAnswer(Act::PickMenuItem, "#32768", nullptr);
    answer->reply = position;
    Arrange(answer);
}

void FinishAnswers() {
    if (answerThread == nullptr) return;
    // Longer than the 20 s the helper may search, so it has normally ended, and freed its answer,
    // by the time the handle is closed.
    WaitForSingleObject(answerThread, 30000);
    CloseHandle(answerThread);
    answerThread = nullptr;
}

void ClearClipboard() {
    // Opening fails while another window holds the clipboard, and the contents then stay as they
    // are.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

void HoldClipboard(bool held) {
    // Asking twice for the same state does nothing, so there is never more than one holder.
    if (held && holderThread == nullptr) {
        holderOpened = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        holderRelease = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        holderThread = CreateThread(nullptr, 0, HoldOpen, nullptr, 0, nullptr);
        // Returns only after the holder has tried to open the clipboard, so the test's next step
        // already meets it held.
        WaitForSingleObject(holderOpened, 10000);
    } else if (!held && holderThread != nullptr) {
        SetEvent(holderRelease);
        // The thread must be done before its events are closed, since it still waits on one of
        // them.
        WaitForSingleObject(holderThread, 10000);
        CloseHandle(holderThread);
        CloseHandle(holderOpened);
        CloseHandle(holderRelease);
        holderThread = holderOpened = holderRelease = nullptr;
    }
}

void SetReadOnly(const char* path, bool readOnly) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY)
                          : (attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    // A file whose sole attribute was read-only comes out as 0, and a plain file is written as
    // FILE_ATTRIBUTE_NORMAL instead.
    SetFileAttributesA(path, attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}

// In a 64-bit program the root 0x80000001 becomes 0xFFFFFFFF80000001, the value of
// HKEY_CURRENT_USER.
void RemoveRegistryKey(uint32_t root, const char* subkey) {
    // The predefined keys are sign-extended handle values.
    RegDeleteKeyA(reinterpret_cast<HKEY>(intptr_t(int32_t(root))), subkey);
}

void ChangeCurrentDir(const char* path) { SetCurrentDirectoryA(path); }

std::string OtherProgram(int32_t exitCode, uint32_t ms, const char* title, Manner manner) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    char line[MAX_PATH + 400];
    // The title comes last and unquoted, so it may contain spaces: the child takes all that
    // follows the manner. Without a title nothing follows, and the child opens no window.
    snprintf(line, sizeof line, "\"%s\" --contract-child %ld %lu %d %s", self, long(exitCode),
             static_cast<unsigned long>(ms), int(manner), title != nullptr ? title : "");
    return line;
}

std::string OtherProgramNamed(const char* fileName, int32_t exitCode, uint32_t ms,
                              const char* title, Manner manner) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    char copy[MAX_PATH];
    DWORD length = GetTempPathA(sizeof copy, copy);
    // GetTempPathA ends its result with a backslash, so the name can be added directly. A path
    // that would not fit with its terminator gives an empty command line.
    if (length == 0 || length + strlen(fileName) >= sizeof copy) return std::string();
    lstrcatA(copy, fileName);
    CopyFileA(self, copy, FALSE);  // fails harmlessly while an earlier copy runs
    char line[MAX_PATH + 400];
    snprintf(line, sizeof line, "\"%s\" --contract-child %ld %lu %d %s", copy, long(exitCode),
             static_cast<unsigned long>(ms), int(manner), title != nullptr ? title : "");
    return line;
}

platform::Window WaitForWindow(const char* title) {
    for (int i = 0; i < 200; ++i) {
        HWND window = FindWindowA(nullptr, title);
        if (window != nullptr) return reinterpret_cast<platform::Window>(window);
        Sleep(50);
    }
    return nullptr;
}

// The library is never freed, so the classes it registers stay usable for the rest of the run.
void LoadListViewClass() {
    HMODULE library = LoadLibraryA("comctl32.dll");
    using InitFn = void(WINAPI*)();
    FARPROC init = library != nullptr ? GetProcAddress(library, "InitCommonControls") : nullptr;
    if (init != nullptr) reinterpret_cast<InitFn>(reinterpret_cast<void*>(init))();
}

void AddListItems(platform::Window control, platform::ListKind kind, const char* const* items,
                  int count) {
    HWND window = reinterpret_cast<HWND>(control);
    for (int i = 0; i < count; ++i) {
        if (kind == platform::ListKind::TreeView) {
            TVINSERTSTRUCTA insert;
            memset(&insert, 0, sizeof insert);
            insert.hParent = TVI_ROOT;
            // Each item goes after the ones before it, which keeps the order of the array.
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            insert.item.pszText = const_cast<char*>(items[i]);
            SendMessageA(window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
            continue;
        }
        if (kind == platform::ListKind::ListView) {
            LVITEMA item;
            memset(&item, 0, sizeof item);
            item.mask = LVIF_TEXT;
            // Positions count from 0, so in a list that already has items the new ones go in front
            // of them.
            item.iItem = i;
            item.pszText = const_cast<char*>(items[i]);
            SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            continue;
        }
        bool combo = kind == platform::ListKind::ComboBox;
        // A control with the sort style places the strings in its own order, not in that of the
        // array.
        SendMessageA(window, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(items[i]));
    }
}

// Gives the system a moment to deliver the input, then empties the calling thread's queue without
// waiting for more. It must run on the thread that owns the windows, as PeekMessageA sees no other
// thread's messages.
void TakeInput() {
    Sleep(100);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// GetFocus knows only the calling thread's windows and gives null when the focus is elsewhere.
platform::Window FocusedWindow() { return reinterpret_cast<platform::Window>(GetFocus()); }

std::string SystemMenuItems(platform::Window window) {
    // The items after those of the standard menu, which a fresh window of
    // the same style shows (the system may add its own after Close).
    HWND hwnd = reinterpret_cast<HWND>(window);
    // Without the visible style it never appears on screen, and without the child style it can be
    // created with no parent.
    HWND fresh = CreateWindowExA(
        0, "STATIC", "", DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)) & ~DWORD(WS_VISIBLE | WS_CHILD),
        0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HMENU standard = fresh != nullptr ? GetSystemMenu(fresh, FALSE) : nullptr;
    int standardCount = standard != nullptr ? GetMenuItemCount(standard) : 0;
    // The count is taken first, because the window's menu is destroyed with it.
    if (fresh != nullptr) DestroyWindow(fresh);
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    std::string all;
    // With 7 standard items and 9 in the window's menu, items 7 and 8 are read.
    for (int i = standardCount; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
        char text[256] = "";
        MENUITEMINFOA info;
        memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // The call overwrites this field with the length of the text, so it is set afresh for each
        // item.
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, UINT(i), TRUE, &info);
        if (!all.empty()) all += '|';
        all += (info.fType & MFT_SEPARATOR) != 0 ? "-" : text;
    }
    return all;
}

bool ShowsInk(platform::Window window) {
    // Any pixel that is not the white of the background.
    bool ink = false;
    LookAtClientPixels(reinterpret_cast<HWND>(window), [&](uint32_t pixel) {
        // Each pixel overwrites the result, so the walk has to end at the first one that is not
        // white; returning false asks for that.
        ink = pixel != 0xFFFFFF;
        return !ink;
    });
    return ink;
}

bool TrayIconShown(platform::Window window, uint32_t id) {
    // Only an icon that is there can be modified.
    NOTIFYICONDATAA data;
    // The oldest layout of the structure is enough here. With no flags set, the call changes
    // nothing about the icon and only tells whether it exists.
    memset(&data, 0, NOTIFYICONDATAA_V1_SIZE);
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = reinterpret_cast<HWND>(window);
    data.uID = id;
    return Shell_NotifyIconA(NIM_MODIFY, &data) != 0;
}

namespace {
// CreateFileA returns this same value on failure, so a failed open counts as not held and a later
// call tries again.
HANDLE heldFile = INVALID_HANDLE_VALUE;
}

void HoldFileForWriting(const char* path, bool held) {
    if (held && heldFile == INVALID_HANDLE_VALUE) {
        // OPEN_ALWAYS keeps the contents of an existing file, so holding a log does not empty it.
        heldFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else if (!held && heldFile != INVALID_HANDLE_VALUE) {
        CloseHandle(heldFile);
        heldFile = INVALID_HANDLE_VALUE;
    }
}

}  // namespace contract

// ---- the other program ----

namespace {

bool stubbornChild = false;

LRESULT CALLBACK ChildProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The default handling would destroy the window; returning here keeps it open. For a polite
    // child, closing leads to WM_DESTROY and so to the quit message that ends the loop in
    // RunAsChild.
    if (message == WM_CLOSE && stubbornChild) return 0;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
}

// "--contract-child EXIT MS MANNER [TITLE]": shows the window, if any,
// for MS milliseconds (or until it is closed) and ends with EXIT. A hung
// one never looks at its messages meanwhile.
void RunAsChild(const char* arguments) {
    char* rest = nullptr;
    // Each call goes on where the last one stopped: "7 500 1 My window" gives exit code 7, 500 ms
    // and manner 1, and leaves " My window".
    long exitCode = strtol(arguments, &rest, 10);
    unsigned long ms = strtoul(rest, &rest, 10);
    long manner = strtol(rest, &rest, 10);
    stubbornChild = manner == long(contract::Manner::Stubborn);
    while (*rest == ' ')
        ++rest;
    // Without a title there is no window, but the child still runs for its time.
    if (*rest != '\0') {
        WNDCLASSA windowClass;
        memset(&windowClass, 0, sizeof windowClass);
        windowClass.lpfnWndProc = ChildProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ParvelContractChild";
        RegisterClassA(&windowClass);
        CreateWindowExA(0, "ParvelContractChild", rest, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                        300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    if (manner == long(contract::Manner::Hung)) {
        // The window belongs to this sleeping thread, so a close request gets no answer until the
        // process ends.
        Sleep(ms);
        ExitProcess(UINT(exitCode));
    }
    DWORD end = GetTickCount() + ms;
    MSG msg;
    for (;;) {
        DWORD now = GetTickCount();
        // The signed difference stays right when the tick count wraps: with end 0x100 and now
        // 0xFFFFFF00, 0x200 or 512 ms are left. It holds for times below 2^31 ms; a longer one
        // would end at once.
        if (int32_t(end - now) <= 0) break;
        // Wakes for a message or when the time is up, whichever comes first.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        bool quit = false;
        // Empties the whole queue, because the wait above does not wake again for messages already
        // seen.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessageA(&msg);
        }
        if (quit) break;
    }
    ExitProcess(UINT(exitCode));
}

// Runs before the tests start: a child never reaches them.
[[maybe_unused]] const bool childChecked = [] {
    // As the initializer of a global, this runs before main. In a child RunAsChild ends the
    // process and does not return, so true is reached only in the test program itself.
    const char* line = GetCommandLineA();
    const char* flag = strstr(line, " --contract-child ");
    if (flag != nullptr) RunAsChild(flag + strlen(" --contract-child "));
    return true;
}();

}  // namespace
