// The KeySender: keyboard settings, the modifier state and the keystroke
// primitives from which Send builds every key. One static instance.
#pragma once

#include <stdint.h>

class KeySender {
public:
    KeySender();

    int32_t KeyDelay = 20;
    uint32_t ModifierFlags = 0;
    bool StoreCapslockMode = true;

    // Puts the settings back to their start-up values.
    void Reset();
    // Sets the Caps Lock toggle to `on`, tapping Caps Lock when it differs.
    void SetCapsLockToggle(bool on);
    // Types the Send key language text.
    void SendKeys(const char* text);
};

extern KeySender keySender;
