/* The real program's benchmarks under Wine need a few things done from
 * outside it, by a plain Windows program of our own:
 *   bench_helper exit              returns at once (a program that only exits)
 *   bench_helper touch FILE        creates FILE, then returns (its first line)
 *   bench_helper rename FILE MS    shows a window "Parvel bench waiting",
 *       renames it to "Parvel bench renamed" after MS milliseconds and
 *       prints the milliseconds from the rename until FILE exists (the
 *       line after the program's WinWait writes it); -1 after 10 s.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void Pump(void) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

static double Now(void) {
    static LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return (double)count.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

static int Rename(const char* file, int delay) {
    HWND window = CreateWindowExA(0, "STATIC", "Parvel bench waiting", WS_OVERLAPPEDWINDOW, 10, 10,
                                  200, 100, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (window == NULL) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    double start = Now();
    while (Now() - start < delay) {
        Pump();
        Sleep(1);
    }
    SetWindowTextA(window, "Parvel bench renamed");
    double renamed = Now();
    double seen = -1;
    while (Now() - renamed < 10000) {
        if (GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES) {
            seen = Now() - renamed;
            break;
        }
        Pump();
        Sleep(1);
    }
    printf("%.3f\n", seen);
    DestroyWindow(window);
    return seen < 0;
}

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "exit") == 0) return 0;
    if (argc >= 3 && strcmp(argv[1], "touch") == 0) {
        HANDLE file = CreateFileA(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        if (file == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(file);
        return 0;
    }
    if (argc >= 4 && strcmp(argv[1], "rename") == 0) return Rename(argv[2], atoi(argv[3]));
    fprintf(stderr, "usage: bench_helper exit | touch FILE | rename FILE MS\n");
    return 2;
}
