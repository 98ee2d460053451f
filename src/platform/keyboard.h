// The keyboard: synthesised key events and the layout's answers about keys.
#pragma once

#include "platform/types.h"

namespace platform {

// Flags of a key event, with the system's values.
constexpr uint32_t kKeyExtended = 0x1;
constexpr uint32_t kKeyRelease = 0x2;
constexpr uint32_t kKeyUnicode = 0x4;
// The virtual key that the system reports for an event carrying a character.
constexpr uint8_t kVkPacket = 0xE7;

// One synthesised key event (virtual key and scan code as 8-bit values).
void SendKeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags);
// One synthesised key event that carries the character `c` (ANSI code page)
// itself instead of a key, through the system's Unicode key injection, so
// that the focused window receives it as that character; `flags` is 0 for
// the press or kKeyRelease. False, and nothing sent, where the system has no
// such injection or the character has no Unicode form.
bool SendCharacterEvent(char c, uint32_t flags);
// The scan code of a virtual key (0 when the layout has none).
uint8_t ScanCodeOfKey(uint8_t virtualKey);
// The virtual key of a character in the low byte and the shift state it
// needs in the high byte (0x01 Shift, 0x02 Ctrl, 0x04 Alt); -1 when the
// layout has no key for it.
int16_t KeyOfCharacter(char c);
// The scan code of the key that types `c` in the OEM code page (low 8 bits
// of the system's answer).
uint8_t OemScanCodeOfCharacter(char c);
// Whether Caps Lock is toggled on.
bool CapsLockOn();

}  // namespace platform
