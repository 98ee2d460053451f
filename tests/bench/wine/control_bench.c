/* The control benchmark's window and its reference probe (tools/bench-controls.sh).
 *
 *   control_bench window N   a window "Control Bench" with N Static
 *                            controls "Label 1" .. "Label N", in creation
 *                            order (the finder's order); runs until closed
 *   control_bench probe K    K passes of EnumChildWindows + WM_GETTEXT over
 *                            every control of that window; prints each
 *                            pass's time in microseconds, one a line
 */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static char text[256];
static int visited;

static BOOL CALLBACK ReadOne(HWND child, LPARAM unused) {
    (void)unused;
    SendMessageA(child, WM_GETTEXT, sizeof text, (LPARAM)text);
    ++visited;
    return TRUE;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "window") == 0) {
        int count = atoi(argv[2]), i;
        HWND window = CreateWindowA("STATIC", "Control Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    10, 10, 600, 400, NULL, NULL, NULL, NULL);
        for (i = 1; i <= count; ++i) {
            char label[32];
            sprintf(label, "Label %d", i);
            CreateWindowA("STATIC", label, WS_CHILD | WS_VISIBLE, (i % 20) * 28, (i / 20) * 7, 26,
                          6, window, (HMENU)(INT_PTR)(1000 + i), NULL, NULL);
        }
        MSG message;
        while (GetMessageA(&message, NULL, 0, 0) > 0)
            DispatchMessageA(&message);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "probe") == 0) {
        int passes = atoi(argv[2]), i;
        HWND window = FindWindowA(NULL, "Control Bench");
        LARGE_INTEGER frequency, start, end;
        if (window == NULL) return 2;
        QueryPerformanceFrequency(&frequency);
        for (i = 0; i < passes; ++i) {
            visited = 0;
            QueryPerformanceCounter(&start);
            EnumChildWindows(window, ReadOne, 0);
            QueryPerformanceCounter(&end);
            printf("%lld %d\n", (long long)((end.QuadPart - start.QuadPart) * 1000000 /
                                            frequency.QuadPart), visited);
        }
        return 0;
    }
    fprintf(stderr, "usage: control_bench window N | probe K\n");
    return 64;
}
