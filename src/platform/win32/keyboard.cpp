// The keyboard on Windows. SendInput is looked up at run time, as
// BlockInput is: the 95 family and NT 4 lack it or its Unicode events.
#include <windows.h>

#include "platform/keyboard.h"

namespace platform {

namespace {

using SendInputFunction = UINT(WINAPI*)(UINT, INPUT*, int);

// SendInput where it takes Unicode events (NT 5 and later), else null.
SendInputFunction UnicodeSendInput() {
    static bool looked = false;
    static SendInputFunction found = nullptr;
    if (looked) return found;
    looked = true;
    DWORD version = GetVersion();
    bool ntFiveOrLater = (version & 0x80000000) == 0 && LOBYTE(LOWORD(version)) >= 5;
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!ntFiveOrLater || user32 == nullptr) return found;
    FARPROC address = GetProcAddress(user32, "SendInput");
    found = reinterpret_cast<SendInputFunction>(reinterpret_cast<void*>(address));
    return found;
}

}  // namespace

void SendKeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
    keybd_event(virtualKey, scanCode, flags, 0);
}

bool SendCharacterEvent(char c, uint32_t flags) {
    SendInputFunction sendInput = UnicodeSendInput();
    if (sendInput == nullptr) return false;
    WCHAR wide = 0;
    if (MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1) != 1) return false;
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = wide;
    input.ki.dwFlags = KEYEVENTF_UNICODE | ((flags & kKeyRelease) ? KEYEVENTF_KEYUP : 0);
    return sendInput(1, &input, sizeof input) == 1;
}

uint8_t ScanCodeOfKey(uint8_t virtualKey) { return uint8_t(MapVirtualKeyA(virtualKey, 0)); }

int16_t KeyOfCharacter(char c) { return int16_t(VkKeyScanA(c)); }

uint8_t OemScanCodeOfCharacter(char c) {
    char text[2] = {c, '\0'};
    char oem[2] = {0, 0};
    CharToOemA(text, oem);
    return uint8_t(OemKeyScan(WORD(int16_t(int8_t(oem[0])))) & 0xFF);
}

bool CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

}  // namespace platform
