// The Send key language: plain characters, the one-shot modifiers ^ + !,
// and brace groups that name keys, repeat them, hold modifiers or enter a
// character by its keypad code.
#include <string.h>

#include "input/key_sender.h"
#include "lang/key_names.h"
#include "lang/text.h"
#include "platform/keyboard.h"

namespace {

// Copies `text` from `pos` up to `delimiter` (or the end) into `out`; the
// position ends behind the delimiter. True when a delimiter other than NUL
// was asked for and the end came first.
bool TakeUntil(char delimiter, const char* text, char* out, size_t outSize, size_t& pos) {
    size_t n = 0;
    while (text[pos] != '\0' && text[pos] != delimiter) {
        if (n + 1 < outSize) out[n++] = text[pos];
        ++pos;
    }
    out[n] = '\0';
    if (text[pos] == '\0') return delimiter != '\0';
    ++pos;
    return false;
}

uint8_t Scan(uint8_t vk) { return platform::ScanCodeOfKey(vk); }

// Presses a held modifier if it is not held yet, or releases it if it is.
void Hold(KeySender& k, uint32_t bit, uint8_t vk, bool down) {
    bool held = (k.ModifierFlags & bit) != 0;
    if (down && !held) {
        k.ModifierFlags |= bit;
        k.KeyDown(vk, Scan(vk));
    } else if (!down && held) {
        k.ModifierFlags &= ~bit;
        k.KeyUp(vk, Scan(vk));
    }
}

}  // namespace

void KeySender::SendKeys(const char* text) {
    static char group[kScratchSize];
    bool capsWasOn = false;
    if (StoreCapslockMode && platform::CapsLockOn()) {
        capsWasOn = true;
        TapKey(kVkCapital, Scan(kVkCapital));
    }
    size_t pos = 0;
    // An end request stops the Send at once; the keys it pressed are
    // released and Caps Lock is put back all the same.
    while (text[pos] != '\0' && !EndRequested) {
        char c = text[pos++];
        switch (c) {
            case '!': ModifierFlags |= kOneShotAlt; break;
            case '+': ModifierFlags |= kOneShotShift; break;
            case '^': ModifierFlags |= kOneShotCtrl; break;
            case '#': break;
            case '{': {
                size_t after = pos;
                if (TakeUntil('}', text, group, sizeof group, after)) {
                    SendCharacter('{', 1);
                } else {
                    SendBraced(group);
                    pos = after;
                }
                ModifierFlags &= kHeldKeys;
                break;
            }
            default:
                SendCharacter(c, 1);
                ModifierFlags &= kHeldKeys;
                break;
        }
    }
    if (StoreCapslockMode) SetCapsLockToggle(capsWasOn);
}

void KeySender::SendBraced(const char* group) {
    static char name[kScratchSize];
    static char countText[kScratchSize];
    size_t pos = 0;
    int32_t count = 1;
    bool hasCount = false;
    if (!TakeUntil(' ', group, name, sizeof name, pos)) {
        while (group[pos] == ' ')
            ++pos;
        TakeUntil('\0', group, countText, sizeof countText, pos);
        count = DecimalValue(countText);
        if (count == 0) count = 1;
        hasCount = true;
    }
    // A name left empty ({} or a group that begins with a space) sends nothing.
    if (name[0] == '\0') return;
    const KeyName* row = FindKeyName(name);
    // A negative count taps nothing, like a loop that never starts.
    if (row == nullptr) {
        SendCharacter(name[0], count);
        return;
    }
    if (!row->isAction) {
        SendVirtualKey(row->code, count);
        return;
    }
    switch (KeyAction(row->code)) {
        case KeyAction::CtrlDown: Hold(*this, kHeldCtrl, kVkControl, true); break;
        case KeyAction::CtrlUp: Hold(*this, kHeldCtrl, kVkControl, false); break;
        case KeyAction::AltDown: Hold(*this, kHeldAlt, kVkMenu, true); break;
        case KeyAction::AltUp: Hold(*this, kHeldAlt, kVkMenu, false); break;
        case KeyAction::ShiftDown: Hold(*this, kHeldShift, kVkShift, true); break;
        case KeyAction::ShiftUp: Hold(*this, kHeldShift, kVkShift, false); break;
        case KeyAction::LeftWinDown: Hold(*this, kHeldLeftWin, kVkLeftWin, true); break;
        case KeyAction::LeftWinUp: Hold(*this, kHeldLeftWin, kVkLeftWin, false); break;
        case KeyAction::RightWinDown: Hold(*this, kHeldRightWin, kVkRightWin, true); break;
        case KeyAction::RightWinUp: Hold(*this, kHeldRightWin, kVkRightWin, false); break;
        case KeyAction::Asc:
            // {ASC} without a code holds and releases Alt and types nothing.
            Hold(*this, kHeldAlt, kVkMenu, true);
            if (hasCount) {
                for (const char* d = countText; *d && !EndRequested; ++d) {
                    uint8_t vk = uint8_t(*d + 0x30);
                    TapKey(vk, Scan(vk));
                }
            }
            ModifierFlags &= ~kHeldAlt;
            KeyUp(kVkMenu, Scan(kVkMenu));
            break;
    }
}
