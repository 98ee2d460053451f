// The KeySender: keyboard settings, the modifier state and the keystroke
// primitives from which Send builds every key. One static instance.
#pragma once

#include <stdint.h>

#include "lang/key_names.h"
#include "platform/types.h"

// ModifierFlags bits: one-shot modifiers for the next key, and held keys.
constexpr uint32_t kOneShotAlt = 0x01;
constexpr uint32_t kOneShotShift = 0x02;
constexpr uint32_t kOneShotCtrl = 0x04;
constexpr uint32_t kHeldAlt = 0x08;
constexpr uint32_t kHeldShift = 0x10;
constexpr uint32_t kHeldCtrl = 0x20;
constexpr uint32_t kHeldLeftWin = 0x40;
constexpr uint32_t kHeldRightWin = 0x80;
constexpr uint32_t kHeldKeys = 0xF8;

// Virtual keys the sender uses itself.
constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkMenu = 0x12;
constexpr uint8_t kVkCapital = 0x14;
constexpr uint8_t kVkLeftWin = 0x5B;
constexpr uint8_t kVkRightWin = 0x5C;

class KeySender {
  public:
    KeySender();

    int32_t KeyDelay;
    uint32_t ModifierFlags;
    bool StoreCapslockMode;
    // Whether Break is on, as the interpreter tells it (Break, start-up): a
    // close request during a blocking step is taken only then.
    bool BreakEnabled;
    // Whether BlockInput has blocked the user's input and not unblocked it.
    bool InputBlocked;
    // The window whose messages carry the user's requests to end the program
    // (the main window; null: none are looked for), and whether one has
    // arrived during a blocking step: a Send, WinActivate's wait, the adlib's
    // WinDelay pause. Once one has, the Send stops and the program ends
    // after the tick.
    platform::Window EndRequestWindow;
    bool EndRequested;

    // Puts the settings back to their start-up values.
    void Reset();

    // One key event each, followed by the KeyDelay pause.
    void KeyDown(uint8_t virtualKey, uint8_t scanCode);
    void KeyUp(uint8_t virtualKey, uint8_t scanCode);
    void TapKey(uint8_t virtualKey, uint8_t scanCode);
    // Adds the modifiers that a layout shift state (VkKeyScan's result) asks
    // for, leaving out those whose key is held already.
    void MergeModifiers(int32_t shiftState);
    // The virtual key `count` times with the pending modifiers.
    void SendVirtualKey(uint8_t virtualKey, int32_t count);
    // The character `count` times with the modifiers the layout asks for.
    void SendCharacter(char c, int32_t count);
    uint8_t CharScanCode(char c);
    // Sets the Caps Lock toggle to `on`, tapping Caps Lock when it differs.
    void SetCapsLockToggle(bool on);

    // Looks once for an end request; true when one has arrived, now or before.
    bool LookForEndRequest();
    // Pauses `ms` ms, looking for an end request all the while; returns
    // false as soon as one arrives, true after the whole pause.
    bool PauseUnlessEnded(int32_t ms);

    // Blocks (true) or unblocks the user's keyboard and mouse input.
    void BlockUserInput(bool block);
    // Gives the keyboard and mouse back to the user: releases every key the
    // Send language holds down and unblocks input that BlockInput blocked.
    // Called before an error box appears and when the program ends.
    void ReleaseUserInput();

    // Types the Send key language text (send_language.cpp).
    void SendKeys(const char* text);
    void SendBraced(const char* group);

  private:
    void Pause();
    void SendCharacterWithoutKey(char c, int32_t count);
    void PressModifiers();
    void ReleaseModifiers();
};

extern KeySender keySender;

// Whether a virtual key goes out with the extended-key flag.
bool IsExtendedKey(uint8_t virtualKey);
