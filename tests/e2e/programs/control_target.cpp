// A fixture for the control commands: a window of the class and title given
// on its command line ("control_target CLASS TITLE") with an edit field
// (id 100), an auto check box "Remember me" (101), a list box (102) and a
// drop-down list (103) and a list view (105) of three fruits, and a button "&Apply" (104) that
// sets the window's title to "Applied: " and the edit field's text. Built
// as a 32-bit and as a 64-bit program, so that the e2e cases act across
// both. Ends when the window is closed.
#include <windows.h>
// (after windows.h, whose types it uses)
#include <commctrl.h>

namespace {

constexpr int kEdit = 100, kCheck = 101, kList = 102, kCombo = 103, kApply = 104, kView = 105;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND && LOWORD(wparam) == kApply && HIWORD(wparam) == BN_CLICKED) {
        char text[200] = "Applied: ";
        GetWindowTextA(GetDlgItem(window, kEdit), text + 9, sizeof text - 9);
        SetWindowTextA(window, text);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND Control(HWND parent, const char* className, const char* text, DWORD style, int id, int x,
             int y, int width, int height) {
    return CreateWindowA(className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    char className[64] = "ControlTarget", title[128] = "Control Target";
    if (args != nullptr && count >= 3) {
        WideCharToMultiByte(CP_ACP, 0, args[1], -1, className, sizeof className, nullptr, nullptr);
        WideCharToMultiByte(CP_ACP, 0, args[2], -1, title, sizeof title, nullptr, nullptr);
    }
    WNDCLASSA c = {};
    c.lpfnWndProc = TargetProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    c.lpszClassName = className;
    RegisterClassA(&c);
    HWND w = CreateWindowA(className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 420, 260,
                           nullptr, nullptr, instance, nullptr);
    Control(w, "edit", "start text", WS_BORDER | ES_AUTOHSCROLL, kEdit, 10, 10, 240, 24);
    Control(w, "button", "Remember me", BS_AUTOCHECKBOX, kCheck, 10, 44, 160, 24);
    HWND list = Control(w, "listbox", "", WS_BORDER | LBS_NOTIFY, kList, 10, 74, 120, 80);
    HWND combo =
        Control(w, "combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, kCombo, 150, 74, 120, 120);
    InitCommonControls();
    HWND view = Control(w, WC_LISTVIEWA, "", WS_BORDER | LVS_LIST, kView, 290, 74, 110, 80);
    static const char* const kFruits[] = {"Apple", "Banana split", "Cherry"};
    int row = 0;
    for (const char* fruit : kFruits) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fruit));
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fruit));
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row++;
        item.pszText = const_cast<char*>(fruit);
        SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    Control(w, "button", "&Apply", BS_PUSHBUTTON, kApply, 290, 10, 100, 28);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
