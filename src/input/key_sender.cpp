// The KeySender. Keystroke emission itself is not built yet: the settings
// are kept, the primitives send nothing.
#include "input/key_sender.h"

KeySender keySender;

KeySender::KeySender() {}

void KeySender::Reset() {
    KeyDelay = 20;
    ModifierFlags = 0;
    StoreCapslockMode = true;
}

void KeySender::SetCapsLockToggle(bool) {}
