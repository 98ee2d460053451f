// The keyboard on Windows.
#include <windows.h>

#include "platform/keyboard.h"

namespace platform {

void SendKeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
    keybd_event(virtualKey, scanCode, flags, 0);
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
