/* Opens N top-level windows (default 300), each with a label, and keeps
 * them until it is ended: the crowded desktop of the spy's benchmark. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)previous;
    (void)show;
    int count = atoi(commandLine);
    if (count <= 0) count = 300;
    WNDCLASSA c = {0};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = instance;
    c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    c.lpszClassName = "BenchWindow";
    if (!RegisterClassA(&c)) return 1;
    for (int i = 0; i < count; ++i) {
        char title[64];
        snprintf(title, sizeof title, "Bench window %d", i);
        HWND w = CreateWindowA("BenchWindow", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600 + i % 20,
                               400 + i % 20, 200, 120, NULL, NULL, instance, NULL);
        CreateWindowA("static", title, WS_CHILD | WS_VISIBLE, 10, 10, 150, 20, w, NULL, instance,
                      NULL);
    }
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
