// A fixture for the mouse cases: the window "Pixel Target" with a child of
// one pixel at client point 37, 41. A click on that child sets the title
// to "hit"; a click anywhere else in the window sets it to "missed at X,Y"
// (the screen point the click reached). Ends when the window is closed.
#include <windows.h>

#include <stdio.h>

namespace {

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_LBUTTONDOWN) {
        SetWindowTextA(GetParent(window), "hit");
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_LBUTTONDOWN) {
        POINT point = {short(LOWORD(lparam)), short(HIWORD(lparam))};
        ClientToScreen(window, &point);
        char title[64];
        snprintf(title, sizeof title, "missed at %ld,%ld", long(point.x), long(point.y));
        SetWindowTextA(window, title);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA frame = {};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frame.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    frame.lpszClassName = "PixelTargetFrame";
    RegisterClassA(&frame);
    WNDCLASSA target = frame;
    target.lpfnWndProc = TargetProc;
    target.hbrBackground = HBRUSH(COLOR_WINDOWTEXT + 1);
    target.lpszClassName = "PixelTarget";
    RegisterClassA(&target);
    HWND window =
        CreateWindowA("PixelTargetFrame", "Pixel Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 121, 93,
                      240, 160, nullptr, nullptr, instance, nullptr);
    CreateWindowA("PixelTarget", "", WS_CHILD | WS_VISIBLE, 37, 41, 1, 1, window, nullptr, instance,
                  nullptr);
    SetForegroundWindow(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
