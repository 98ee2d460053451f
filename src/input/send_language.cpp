// The Send key language: plain characters, the one-shot modifiers ^ + !,
// and brace groups that name keys, repeat them, hold modifiers or enter a
// character by its keypad code.
#include <string.h>

#include "input/key_sender.h"
#include "interp/text.h"
#include "platform/keyboard.h"

namespace {

enum Action {
    CtrlDown,
    CtrlUp,
    AltDown,
    AltUp,
    ShiftDown,
    ShiftUp,
    LeftWinDown,
    LeftWinUp,
    RightWinDown,
    RightWinUp,
    Asc,
};

struct KeyName {
    const char* name;
    bool isAction;
    uint8_t code;
};

// Looked up in this order; the first equal name counts.
const KeyName kKeyNameTable[] = {
    {"ALT", false, 0x12},
    {"BACKSPACE", false, 0x08},
    {"BS", false, 0x08},
    {"DEL", false, 0x2E},
    {"DELETE", false, 0x2E},
    {"DOWN", false, 0x28},
    {"END", false, 0x23},
    {"ENTER", false, 0x0D},
    {"ESC", false, 0x1B},
    {"ESCAPE", false, 0x1B},
    {"F1", false, 0x70},
    {"F2", false, 0x71},
    {"F3", false, 0x72},
    {"F4", false, 0x73},
    {"F5", false, 0x74},
    {"F6", false, 0x75},
    {"F7", false, 0x76},
    {"F8", false, 0x77},
    {"F9", false, 0x78},
    {"F10", false, 0x79},
    {"F11", false, 0x7A},
    {"F12", false, 0x7B},
    {"HOME", false, 0x24},
    {"INS", false, 0x2D},
    {"INSERT", false, 0x2D},
    {"LEFT", false, 0x25},
    {"PGDN", false, 0x22},
    {"PGUP", false, 0x21},
    {"RIGHT", false, 0x27},
    {"SPACE", false, 0x20},
    {"TAB", false, 0x09},
    {"UP", false, 0x26},
    {"PRINTSCREEN", false, 0x2C},
    {"LWIN", false, 0x5B},
    {"RWIN", false, 0x5C},
    {"SCROLLLOCK", false, 0x91},
    {"NUMLOCK", false, 0x90},
    {"CTRLBREAK", false, 0x03},
    {"PAUSE", false, 0x13},
    {"CAPSLOCK", false, 0x14},
    {"NUMPAD0", false, 0x60},
    {"NUMPAD1", false, 0x61},
    {"NUMPAD2", false, 0x62},
    {"NUMPAD3", false, 0x63},
    {"NUMPAD4", false, 0x64},
    {"NUMPAD5", false, 0x65},
    {"NUMPAD6", false, 0x66},
    {"NUMPAD7", false, 0x67},
    {"NUMPAD8", false, 0x68},
    {"NUMPAD9", false, 0x69},
    {"NUMPADMULT", false, 0x6A},
    {"NUMPADADD", false, 0x6B},
    {"NUMPADSUB", false, 0x6D},
    {"NUMPADDOT", false, 0x6E},
    {"NUMPADDIV", false, 0x6F},
    {"APPSKEY", false, 0x5D},
    {"CTRLDOWN", true, CtrlDown},
    {"CTRLUP", true, CtrlUp},
    {"ALTDOWN", true, AltDown},
    {"ALTUP", true, AltUp},
    {"SHIFTDOWN", true, ShiftDown},
    {"SHIFTUP", true, ShiftUp},
    {"LWINDOWN", true, LeftWinDown},
    {"LWINUP", true, LeftWinUp},
    {"RWINDOWN", true, RightWinDown},
    {"RWINUP", true, RightWinUp},
    {"ASC", true, Asc},
};
static_assert(sizeof kKeyNameTable / sizeof kKeyNameTable[0] == kKeyNameCount, "67 key names");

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

const char* KeyNameAt(int32_t index) {
    return index >= 0 && index < kKeyNameCount ? kKeyNameTable[index].name : nullptr;
}

int32_t FindKeyName(const char* name) {
    for (int32_t i = 0; i < kKeyNameCount; ++i) {
        if (EqualsNoCase(name, kKeyNameTable[i].name)) return i;
    }
    return -1;
}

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
    int32_t index = FindKeyName(name);
    const KeyName* row = index < 0 ? nullptr : &kKeyNameTable[index];
    // A negative count taps nothing, like a loop that never starts.
    if (row == nullptr) {
        SendCharacter(name[0], count);
        return;
    }
    if (!row->isAction) {
        SendVirtualKey(row->code, count);
        return;
    }
    switch (row->code) {
        case CtrlDown: Hold(*this, kHeldCtrl, kVkControl, true); break;
        case CtrlUp: Hold(*this, kHeldCtrl, kVkControl, false); break;
        case AltDown: Hold(*this, kHeldAlt, kVkMenu, true); break;
        case AltUp: Hold(*this, kHeldAlt, kVkMenu, false); break;
        case ShiftDown: Hold(*this, kHeldShift, kVkShift, true); break;
        case ShiftUp: Hold(*this, kHeldShift, kVkShift, false); break;
        case LeftWinDown: Hold(*this, kHeldLeftWin, kVkLeftWin, true); break;
        case LeftWinUp: Hold(*this, kHeldLeftWin, kVkLeftWin, false); break;
        case RightWinDown: Hold(*this, kHeldRightWin, kVkRightWin, true); break;
        case RightWinUp: Hold(*this, kHeldRightWin, kVkRightWin, false); break;
        case Asc:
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
