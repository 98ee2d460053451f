// hangtool: windows that misbehave, for the end-to-end cases.
//
//   hangtool hang TITLE SECONDS   shows a window TITLE with a child text
//                                 "Hung text", answers its messages for one
//                                 second, then stops answering (its thread
//                                 sleeps) for SECONDS and ends
//   hangtool flicker TITLE SECONDS
//                                 makes and destroys windows TITLE over and
//                                 over for SECONDS, so that they vanish while
//                                 a script searches for them
//   hangtool window TITLE SECONDS shows a window TITLE in the show mode it was
//                                 started with, whose child text is the
//                                 current directory; ends with 5 once the
//                                 window is closed, or with 0 after SECONDS
//   hangtool stubborn TITLE SECONDS
//                                 the same, but the window ignores requests
//                                 to close
#include <stdlib.h>
#include <string.h>
#include <windows.h>

namespace {

bool stubborn = false;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE && stubborn) return 0;
    return DefWindowProcA(window, message, wparam, lparam);
}

// The window of "window" and "stubborn": its end ends the program with 5.
LRESULT CALLBACK LastingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) PostQuitMessage(5);
    return Procedure(window, message, wparam, lparam);
}

int ShowLastingWindow(const char* title, DWORD seconds) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = LastingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "HangtoolLasting";
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "HangtoolLasting", title, WS_OVERLAPPEDWINDOW, 100, 100, 300,
                                  200, nullptr, nullptr, windowClass.hInstance, nullptr);
    char directory[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof directory, directory);
    CreateWindowExA(0, "STATIC", directory, WS_CHILD | WS_VISIBLE, 10, 10, 280, 20, window, nullptr,
                    windowClass.hInstance, nullptr);
    // The show mode the starting program asked for, as WinMain's would be.
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    ShowWindow(window,
               (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL);
    DWORD end = GetTickCount() + seconds * 1000;
    while (int(GetTickCount() - end) < 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return int(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    return 0;
}

HWND MakeWindow(const char* title) {
    HWND window =
        CreateWindowExA(0, "HangtoolWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                        200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    CreateWindowExA(0, "STATIC", "Hung text", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, window,
                    nullptr, GetModuleHandleA(nullptr), nullptr);
    return window;
}

void Pump(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    while (int(GetTickCount() - end) < 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "HangtoolWindow";
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    const char* title = argv[2];
    DWORD seconds = DWORD(strtoul(argv[3], nullptr, 10));
    if (strcmp(argv[1], "hang") == 0) {
        MakeWindow(title);
        Pump(1000);
        Sleep(seconds * 1000);
        return 0;
    }
    if (strcmp(argv[1], "flicker") == 0) {
        DWORD end = GetTickCount() + seconds * 1000;
        while (int(GetTickCount() - end) < 0) {
            HWND window = MakeWindow(title);
            Pump(5);
            DestroyWindow(window);
            Pump(5);
        }
        return 0;
    }
    if (strcmp(argv[1], "window") == 0 || strcmp(argv[1], "stubborn") == 0) {
        stubborn = argv[1][0] == 's';
        return ShowLastingWindow(title, seconds);
    }
    return 2;
}
