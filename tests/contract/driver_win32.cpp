// Contract driver for Windows: a thread waits for the box to appear and
// presses the wanted button, as a user would.
#include <windows.h>

#include "contract/driver.h"

namespace contract {

namespace {

struct Answer {
    char caption[256];
    int reply;
};

HANDLE answerThread = nullptr;

DWORD WINAPI PressWhenShown(void* param) {
    Answer* answer = static_cast<Answer*>(param);
    for (int i = 0; i < 400; ++i) {  // up to 20 s
        HWND box = FindWindowA("#32770", answer->caption);
        if (box != nullptr && IsWindowVisible(box)) {
            HWND button = GetDlgItem(box, answer->reply);
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer->reply, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
            break;
        }
        Sleep(50);
    }
    delete answer;
    return 0;
}

// The clipboard holder: a thread with a window of its own, since a
// clipboard opened without an owner window does not keep others out.
HANDLE holderThread = nullptr;
HANDLE holderOpened = nullptr;
HANDLE holderRelease = nullptr;

DWORD WINAPI HoldOpen(void*) {
    HWND window = CreateWindowExA(0, "STATIC", "clipboard holder", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    bool opened = OpenClipboard(window) != 0;
    SetEvent(holderOpened);
    WaitForSingleObject(holderRelease, 30000);
    if (opened) CloseClipboard();
    DestroyWindow(window);
    return 0;
}

}  // namespace

void Setup() {}

void AnswerNextBox(const char* caption, int reply) {
    FinishAnswers();
    Answer* answer = new Answer();
    lstrcpynA(answer->caption, caption, sizeof answer->caption);
    answer->reply = reply;
    answerThread = CreateThread(nullptr, 0, PressWhenShown, answer, 0, nullptr);
}

void FinishAnswers() {
    if (answerThread == nullptr) return;
    WaitForSingleObject(answerThread, 30000);
    CloseHandle(answerThread);
    answerThread = nullptr;
}

void ClearClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

void HoldClipboard(bool held) {
    if (held && holderThread == nullptr) {
        holderOpened = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        holderRelease = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        holderThread = CreateThread(nullptr, 0, HoldOpen, nullptr, 0, nullptr);
        WaitForSingleObject(holderOpened, 10000);
    } else if (!held && holderThread != nullptr) {
        SetEvent(holderRelease);
        WaitForSingleObject(holderThread, 10000);
        CloseHandle(holderThread);
        CloseHandle(holderOpened);
        CloseHandle(holderRelease);
        holderThread = holderOpened = holderRelease = nullptr;
    }
}

namespace {
HANDLE heldFile = INVALID_HANDLE_VALUE;
}

void HoldFileForWriting(const char* path, bool held) {
    if (held && heldFile == INVALID_HANDLE_VALUE) {
        heldFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else if (!held && heldFile != INVALID_HANDLE_VALUE) {
        CloseHandle(heldFile);
        heldFile = INVALID_HANDLE_VALUE;
    }
}

}  // namespace contract
