// A fixture for the window spy: two windows with look-alike titles,
// "Invoice - Viewer" and "Invoice - Viewer (2)", each with a customer label
// and a Pay button. Pressing a window's Pay button (by a click or a key)
// sets its title to "Paid - " and the customer's name, so a test sees from
// outside where a click landed. It declares no DPI awareness, as older
// programs do not. Ends when either window is closed.
#include <windows.h>

namespace {

constexpr int kPayId = 10;

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND && LOWORD(wparam) == kPayId) {
        char name[64];
        GetWindowTextA(GetDlgItem(window, kPayId + 1), name, sizeof name);
        char title[96];
        wsprintfA(title, "Paid - %s", name + 10);  // after "Customer: "
        SetWindowTextA(window, title);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
}

void MakeViewer(HINSTANCE instance, const char* title, const char* customer, int x, int y) {
    HWND w = CreateWindowA("LookalikeViewer", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 320,
                           200, nullptr, nullptr, instance, nullptr);
    CreateWindowA("static", customer, WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, w, HMENU(kPayId + 1),
                  instance, nullptr);
    CreateWindowA("button", "Pay", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 40, 60, 100, 40, w,
                  HMENU(kPayId), instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA c = {};
    c.lpfnWndProc = ViewerProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    c.lpszClassName = "LookalikeViewer";
    RegisterClassA(&c);
    MakeViewer(instance, "Invoice - Viewer", "Customer: Miller", 380, 300);
    MakeViewer(instance, "Invoice - Viewer (2)", "Customer: Meyer", 560, 420);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
