// Keystroke emission: every key event goes out through the platform with a
// virtual key and a scan code and is followed by the KeyDelay pause.
#include "input/key_sender.h"

#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/own_windows.h"
#include "platform/timing.h"

KeySender keySender;

KeySender::KeySender() { Reset(); }

void KeySender::Reset() {
    KeyDelay = 20;
    ModifierFlags = 0;
    StoreCapslockMode = true;
    BreakEnabled = true;
    InputBlocked = false;
    EndRequestWindow = nullptr;
    EndRequested = false;
}

bool IsExtendedKey(uint8_t vk) { return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E; }

// A negative KeyDelay pauses as long as 0: no pause at all.
void KeySender::Pause() { PauseUnlessEnded(KeyDelay); }

// The program's rule: a blocking step looks at the main window's messages
// for an end request only (Pause and everything else wait for the tick's
// end), so that a long Send can be stopped from the tray or the close box.
bool KeySender::LookForEndRequest() {
    if (EndRequested || EndRequestWindow == nullptr) return EndRequested;
    // A request that another program sent rather than posted has been
    // handled while the messages were looked at: the window is gone then.
    if (platform::TakeEndRequest(EndRequestWindow, BreakEnabled) ||
        !platform::IsWindowAlive(EndRequestWindow)) {
        EndRequested = true;
    }
    return EndRequested;
}

// Slices of at most 50 ms: an end request is seen within that time, and a
// pause shorter than a slice is one plain sleep.
bool KeySender::PauseUnlessEnded(int32_t ms) {
    constexpr uint32_t kSliceMs = 50;
    uint32_t start = platform::TickCount();
    for (;;) {
        if (LookForEndRequest()) return false;
        uint32_t waited = platform::TickCount() - start;
        if (ms <= 0 || waited >= uint32_t(ms)) return true;
        uint32_t left = uint32_t(ms) - waited;
        platform::SleepMs(int32_t(left < kSliceMs ? left : kSliceMs));
    }
}

static void SendRelease(uint8_t vk, uint8_t scan) {
    uint32_t flags = platform::kKeyRelease | (IsExtendedKey(vk) ? platform::kKeyExtended : 0);
    platform::SendKeyEvent(vk, scan, flags);
}

void KeySender::KeyDown(uint8_t vk, uint8_t scan) {
    platform::SendKeyEvent(vk, scan, IsExtendedKey(vk) ? platform::kKeyExtended : 0);
    Pause();
}

void KeySender::KeyUp(uint8_t vk, uint8_t scan) {
    SendRelease(vk, scan);
    Pause();
}

void KeySender::TapKey(uint8_t vk, uint8_t scan) {
    KeyDown(vk, scan);
    KeyUp(vk, scan);
}

void KeySender::MergeModifiers(int32_t shiftState) {
    uint32_t high = uint32_t(shiftState >> 8) & 0xFF;
    if (high & 0x02) ModifierFlags |= kOneShotCtrl;
    if (high & 0x04) ModifierFlags |= kOneShotAlt;
    if (high & 0x01) ModifierFlags |= kOneShotShift;
    if ((ModifierFlags & kOneShotCtrl) && (ModifierFlags & kHeldCtrl))
        ModifierFlags &= ~kOneShotCtrl;
    if ((ModifierFlags & kOneShotAlt) && (ModifierFlags & kHeldAlt)) ModifierFlags &= ~kOneShotAlt;
    if ((ModifierFlags & kOneShotShift) && (ModifierFlags & kHeldShift)) {
        ModifierFlags &= ~kOneShotShift;
    }
}

// Ctrl, Alt, Shift in this order, pressed and released alike.
void KeySender::PressModifiers() {
    if (ModifierFlags & kOneShotCtrl) KeyDown(kVkControl, platform::ScanCodeOfKey(kVkControl));
    if (ModifierFlags & kOneShotAlt) KeyDown(kVkMenu, platform::ScanCodeOfKey(kVkMenu));
    if (ModifierFlags & kOneShotShift) KeyDown(kVkShift, platform::ScanCodeOfKey(kVkShift));
}

void KeySender::ReleaseModifiers() {
    if (ModifierFlags & kOneShotCtrl) KeyUp(kVkControl, platform::ScanCodeOfKey(kVkControl));
    if (ModifierFlags & kOneShotAlt) KeyUp(kVkMenu, platform::ScanCodeOfKey(kVkMenu));
    if (ModifierFlags & kOneShotShift) KeyUp(kVkShift, platform::ScanCodeOfKey(kVkShift));
}

void KeySender::SendVirtualKey(uint8_t vk, int32_t count) {
    MergeModifiers(0);
    PressModifiers();
    uint8_t scan = platform::ScanCodeOfKey(vk);
    for (int32_t i = 0; i < count && !EndRequested; ++i)
        TapKey(vk, scan);
    ReleaseModifiers();
}

void KeySender::SendCharacter(char c, int32_t count) {
    int16_t key = platform::KeyOfCharacter(c);
    if (key == -1) {
        SendCharacterWithoutKey(c, count);
        return;
    }
    MergeModifiers(key);
    PressModifiers();
    uint8_t scan = CharScanCode(c);
    for (int32_t i = 0; i < count && !EndRequested; ++i)
        TapKey(uint8_t(key & 0xFF), scan);
    ReleaseModifiers();
}

// A character the layout has no key for goes out as itself, through the
// system's Unicode key injection: a press and a release, each followed by
// the pause. The one-shot modifiers are not pressed for it (a character
// without a key makes no shortcut). Where the system has no such injection
// the character is not typed: a key of 0xFF with Ctrl, Alt and Shift, which
// the layout's answer would give, would reach the window as a shortcut.
void KeySender::SendCharacterWithoutKey(char c, int32_t count) {
    for (int32_t i = 0; i < count && !EndRequested; ++i) {
        if (!platform::SendCharacterEvent(c, 0)) return;
        Pause();
        platform::SendCharacterEvent(c, platform::kKeyRelease);
        Pause();
    }
}

uint8_t KeySender::CharScanCode(char c) { return platform::OemScanCodeOfCharacter(c); }

void KeySender::SetCapsLockToggle(bool on) {
    if (platform::CapsLockOn() != on) TapKey(kVkCapital, platform::ScanCodeOfKey(kVkCapital));
}

void KeySender::BlockUserInput(bool block) {
    platform::BlockUserInput(block);
    InputBlocked = block;
}

// The program's rule: however it ends, no key that a Send pressed stays down
// and the user's input is not left blocked. The releases go out without the
// KeyDelay pause, so that a long KeyDelay does not hold up the end.
void KeySender::ReleaseUserInput() {
    static const struct {
        uint32_t bit;
        uint8_t virtualKey;
    } kHeld[] = {{kHeldCtrl, kVkControl},
                 {kHeldAlt, kVkMenu},
                 {kHeldShift, kVkShift},
                 {kHeldLeftWin, kVkLeftWin},
                 {kHeldRightWin, kVkRightWin}};
    for (const auto& held : kHeld) {
        if (ModifierFlags & held.bit)
            SendRelease(held.virtualKey, platform::ScanCodeOfKey(held.virtualKey));
    }
    ModifierFlags = 0;
    if (InputBlocked) BlockUserInput(false);
}
