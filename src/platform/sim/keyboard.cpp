// The sim's keyboard: a US (or German) layout, the keys' state, the Caps
// Lock toggle, and an edit control that turns key events into text.
#include <stdio.h>
#include <string.h>

#include "platform/keyboard.h"
#include "platform/sim/state.h"

namespace {

using sim::S;

// Key presses and releases update one shared state, and text is worked out from that state. A
// press is logged, described to the trace if one is attached, and then typed into a window's
// title, which serves as the edit control's text. The layout tables are read in both directions:
// from a key and the modifiers held to a character, and from a character back to the key and
// modifiers that make it. A modifier must be sent before the key it affects, because a key's
// meaning comes from the keys already down.
constexpr uint8_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kCapital = 0x14;
constexpr uint8_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kSpace = 0x20;

// Scan codes of the virtual keys (the first set, as the system maps them).
uint8_t ScanOf(uint8_t vk) {
    // Indexed by the letter's distance from 'A', so the entries must stay in alphabetical order,
    // one for each letter.
    static const char kLetters[] =
        "\x1e\x30\x2e\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18"
        "\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    if (vk >= 'A' && vk <= 'Z') return uint8_t(kLetters[vk - 'A']);
    // '1' gives 2 and '9' gives 10 (0x0A). '0' comes after '9' here but before '1' as a character,
    // so it has its own case below.
    if (vk >= '1' && vk <= '9') return uint8_t(vk - '1' + 2);
    if (vk >= 0x70 && vk <= 0x79) return uint8_t(0x3B + vk - 0x70);  // F1..F10
    // Indexed by digit. Scan codes are not unique to a key: numpad 7 and virtual key 0x24 both
    // give 0x47, so a scan code alone cannot be turned back into its key.
    static const uint8_t kNumpad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (vk >= 0x60 && vk <= 0x69) return kNumpad[vk - 0x60];
    switch (vk) {
        case '0': return 0x0B;
        case 0x03: return 0x46;  // cancel
        case kBack: return 0x0E;
        case kTab: return 0x0F;
        case kReturn: return 0x1C;
        case kShift: return 0x2A;
        case kControl: return 0x1D;
        case kMenu: return 0x38;
        case 0x13: return 0x45;  // pause
        case kCapital: return 0x3A;
        case 0x1B: return 0x01;
        case kSpace: return 0x39;
        case 0x21: return 0x49;
        case 0x22: return 0x51;
        case 0x23: return 0x4F;
        case 0x24: return 0x47;
        case 0x25: return 0x4B;
        case 0x26: return 0x48;
        case 0x27: return 0x4D;
        case 0x28: return 0x50;
        case 0x2C: return 0x54;
        case 0x2D: return 0x52;
        case 0x2E: return 0x53;
        case 0x5B: return 0x5B;
        case 0x5C: return 0x5C;
        case 0x5D: return 0x5D;
        case 0x6A: return 0x37;
        case 0x6B: return 0x4E;
        case 0x6D: return 0x4A;
        case 0x6E: return 0x53;
        case 0x6F: return 0x35;
        case 0x7A: return 0x57;  // F11
        case 0x7B: return 0x58;  // F12
        case 0x90: return 0x45;
        case 0x91: return 0x46;
        case 0xBA: return 0x27;
        case 0xBB: return 0x0D;
        case 0xBC: return 0x33;
        case 0xBD: return 0x0C;
        case 0xBE: return 0x34;
        case 0xBF: return 0x35;
        case 0xC0: return 0x29;
        case 0xDB: return 0x1A;
        case 0xDC: return 0x2B;
        case 0xDD: return 0x1B;
        case 0xDE: return 0x28;
        case 0xE2: return 0x56;
        // 0 stands for a key without a scan code here; OemScanCodeOfCharacter also returns 0 for a
        // character that no key types.
        default: return 0;
    }
}

// One key's characters by modifier state. A 0 in a field means that the combination types nothing,
// so both lookup directions must treat 0 as "none" and not as a character.
struct KeyChar {
    uint8_t vk;
    char plain;
    char shifted;
    char altGr;
};

// The character keys of each layout besides the letters and the space.
const KeyChar kUsKeys[] = {
    {'1', '1', '!', 0},   {'2', '2', '@', 0},  {'3', '3', '#', 0},   {'4', '4', '$', 0},
    {'5', '5', '%', 0},   {'6', '6', '^', 0},  {'7', '7', '&', 0},   {'8', '8', '*', 0},
    {'9', '9', '(', 0},   {'0', '0', ')', 0},  {0xBD, '-', '_', 0},  {0xBB, '=', '+', 0},
    {0xDB, '[', '{', 0},  {0xDD, ']', '}', 0}, {0xDC, '\\', '|', 0}, {0xBA, ';', ':', 0},
    {0xDE, '\'', '"', 0}, {0xBC, ',', '<', 0}, {0xBE, '.', '>', 0},  {0xBF, '/', '?', 0},
    {0xC0, '`', '~', 0},
};
// 'Q' is listed only for its AltGr character. Its plain and shifted fields stay 0 because Typed
// and KeyOfCharacter handle letters before they reach the table.
const KeyChar kGermanKeys[] = {
    {'1', '1', '!', 0},    {'2', '2', '"', 0},   {'3', '3', 0, 0},     {'4', '4', '$', 0},
    {'5', '5', '%', 0},    {'6', '6', '&', 0},   {'7', '7', '/', '{'}, {'8', '8', '(', '['},
    {'9', '9', ')', ']'},  {'0', '0', '=', '}'}, {0xDB, 0, '?', '\\'}, {0xBB, '+', '*', '~'},
    {0xBF, '#', '\'', 0},  {0xBC, ',', ';', 0},  {0xBE, '.', ':', 0},  {0xBD, '-', '_', 0},
    {0xE2, '<', '>', '|'}, {'Q', 0, 0, '@'},
};

template <size_t N>
const KeyChar* Find(const KeyChar (&keys)[N], uint8_t vk) {
    for (const KeyChar& k : keys) {
        if (k.vk == vk) return &k;
    }
    return nullptr;
}

// Any layout other than German, VirtualDisplay included, uses the US table. The result points into
// a static table, or is null when the key has no entry.
const KeyChar* LayoutKey(uint8_t vk) {
    return S().layout == sim::Layout::German ? Find(kGermanKeys, vk) : Find(kUsKeys, vk);
}

// The letter key of a letter: German swaps Y and Z.
uint8_t LetterKey(char upper) {
    // The swap is its own inverse, so the same function serves Typed, which goes from key to
    // letter, and KeyOfCharacter, which goes from letter to key.
    if (S().layout == sim::Layout::German) {
        if (upper == 'Y') return 'Z';
        if (upper == 'Z') return 'Y';
    }
    return uint8_t(upper);
}

// What a key press types with the keys now down; 0 for nothing.
char Typed(uint8_t vk) {
    const bool* down = S().keyDown;
    bool shift = down[kShift], control = down[kControl], alt = down[kMenu];
    // This test must come before the one for Ctrl or Alt alone, which would otherwise reject AltGr
    // characters. Letters go through the table here too: on the German layout AltGr+Q finds '@',
    // while other letters have no entry and type nothing.
    if (control && alt) {  // AltGr
        const KeyChar* k = LayoutKey(vk);
        return k != nullptr ? k->altGr : 0;
    }
    if (control || alt) return 0;
    if (vk >= 'A' && vk <= 'Z') {
        char upper = char(LetterKey(char(vk)));
        // Shift and Caps Lock cancel each other: with both on, the A key types 'a'. Keys from the
        // table ignore Caps Lock, so '1' needs Shift to become '!'.
        return (shift != S().capsLock) ? upper : char(upper + 32);
    }
    if (vk == kSpace) return ' ';
    if (vk == kTab) return '\t';
    const KeyChar* k = LayoutKey(vk);
    if (k == nullptr) return 0;
    return shift ? k->shifted : k->plain;
}

void TypeInto(sim::Window w, uint8_t vk) {
    if (!sim::Valid(w)) return;
    std::string& text = sim::Info(w).title;
    if (vk == kBack) {
        if (!text.empty()) text.pop_back();
        return;
    }
    // With Ctrl or Alt down, Enter falls through to Typed, which returns 0 for it, so no line
    // break is added.
    if (vk == kReturn && !S().keyDown[kControl] && !S().keyDown[kMenu]) {
        text += "\r\n";
        return;
    }
    char c = Typed(vk);
    if (c != 0) text += c;
}

// One event as text: the key's name and + for a press, - for a release.
std::string EventText(const sim::KeyEvent& e) {
    std::string out;
    uint8_t vk = e.virtualKey;
    switch (vk) {
        case kShift: out += "Shift"; break;
        case kControl: out += "Ctrl"; break;
        case kMenu: out += "Alt"; break;
        case kCapital: out += "CapsLock"; break;
        case kReturn: out += "Enter"; break;
        case kSpace: out += "Space"; break;
        case platform::kVkPacket:
            // A packet event carries its character in the scan code field, as SendCharacterEvent
            // stores it. Without the Unicode flag that field is no character, and the event is
            // shown in hex like other unnamed keys.
            if (e.flags & platform::kKeyUnicode) {
                out += '\'';
                out += char(e.scanCode);
                out += '\'';
                break;
            }
            [[fallthrough]];
        default:
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
                out += char(vk >= 'A' ? vk + 32 : vk);
            } else {
                char hex[8];
                snprintf(hex, sizeof hex, "vk%02X", vk);
                out += hex;
            }
    }
    out += (e.flags & platform::kKeyRelease) ? '-' : '+';
    return out;
}

// The log keeps the first events only, so that a script that types for
// ever cannot exhaust the test's memory.
void Log(const sim::KeyEvent& e) {
    sim::State& s = S();
    // Counting and tracing go on after the log is full; only the stored list stops growing.
    sim::CountInputEvent();
    if (s.keyEvents.size() < sim::kMaxLoggedKeyEvents) s.keyEvents.push_back(e);
    if (s.traceSink != nullptr) sim::Trace("keys", EventText(e));
}

// What a key press types, in the Send language (docs/parvel-sim.md):
// characters as themselves, "{ENTER}" and such for keys without one, "^"
// and "!" before keys pressed with Ctrl or Alt; "" for modifiers.
std::string TypedText(uint8_t vk) {
    struct Named {
        uint8_t vk;
        const char* name;
    };
    static const Named kNamed[] = {
        {kBack, "BACKSPACE"}, {kReturn, "ENTER"},    {kTab, "TAB"},   {0x1B, "ESC"},
        {0x2E, "DEL"},        {0x2D, "INS"},         {0x24, "HOME"},  {0x23, "END"},
        {0x21, "PGUP"},       {0x22, "PGDN"},        {0x26, "UP"},    {0x28, "DOWN"},
        {0x25, "LEFT"},       {0x27, "RIGHT"},       {0x5B, "LWIN"},  {0x5C, "RWIN"},
        {0x5D, "APPSKEY"},    {0x2C, "PRINTSCREEN"}, {0x13, "PAUSE"},
    };
    if (vk == kShift || vk == kControl || vk == kMenu || vk == kCapital || vk == 0xA0 ||
        vk == 0xA1 || vk == 0xA2 || vk == 0xA3 || vk == 0xA4 || vk == 0xA5) {
        return "";
    }
    const bool* down = S().keyDown;
    bool altGr = down[kControl] && down[kMenu];
    // Typed would return a tab character, but the Send language names this key, so 0 steers it to
    // the "{TAB}" entry.
    char c = vk == kTab ? 0 : Typed(vk);
    std::string out;
    // With Ctrl and Alt both down the character already reflects them, so "^!" is left out: German
    // AltGr+Q is shown as "@".
    if (!altGr) {
        if (down[kControl]) out += '^';
        if (down[kMenu]) out += '!';
    }
    if (c == 0 && !altGr && (down[kControl] || down[kMenu])) {
        // Ctrl+C types nothing but is shown by its key.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
            out += char(vk >= 'A' ? vk + 32 : vk);
            return out;
        }
    }
    if (c != 0) {
        // These characters have a meaning of their own in the Send language, so a typed '+'
        // becomes "{+}". The test for 0 above is needed because strchr also finds the string's
        // terminating zero.
        if (strchr("{}^+!#", c) != nullptr) return out + "{" + c + "}";
        return out + c;
    }
    // Only keys without a character get here, such as Shift+Tab, shown as "+{TAB}". For the others
    // Shift is already part of the character, as in "A" or "{!}".
    if (down[kShift]) out += '+';
    for (const Named& n : kNamed) {
        if (n.vk == vk) return out + "{" + n.name + "}";
    }
    char name[16];
    if (vk >= 0x70 && vk <= 0x7B) {
        snprintf(name, sizeof name, "{F%d}", vk - 0x70 + 1);
    } else if (vk >= 0x60 && vk <= 0x69) {
        snprintf(name, sizeof name, "{NUMPAD%d}", vk - 0x60);
    } else {
        snprintf(name, sizeof name, "{vk%02X}", vk);
    }
    return out + name;
}

// Where key events type: the focus set by the test, or else the focus
// control of the foreground window, as a dialog keeps one.
sim::Window TypingTarget() {
    sim::State& s = S();
    // A focus set by the test wins even if its window is no longer valid; TypeInto checks validity
    // before it touches the text.
    if (s.focus != nullptr) return s.focus;
    if (sim::Valid(s.foreground)) return sim::Info(s.foreground).focusChild;
    return nullptr;
}

}  // namespace

namespace platform {

// The order of steps matters: the key's own down state changes last, so everything before it sees
// the keyboard as it was before this event. The trace text is built before Caps Lock toggles and
// before the window's text changes.
void SendKeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) {
    sim::State& s = S();
    Log({virtualKey, scanCode, flags, s.now});
    bool release = (flags & kKeyRelease) != 0;
    // Numpad digits with Alt held (and not Ctrl) type one character when
    // Alt is released: the trace gets its code ("asc", the digits).
    bool altNumpad =
        virtualKey >= 0x60 && virtualKey <= 0x69 && s.keyDown[kMenu] && !s.keyDown[kControl];
    // With Alt down, presses of numpad 6 and numpad 5 collect "65", which is traced when Alt goes
    // up. These presses are kept out of the "typed" trace.
    if (altNumpad && !release) s.altNumpadDigits += char('0' + virtualKey - 0x60);
    // The digits are cleared even when nobody is tracing, so that they do not run into the next
    // Alt sequence.
    if (virtualKey == kMenu && release && !s.altNumpadDigits.empty()) {
        if (s.traceSink != nullptr) sim::Trace("asc", s.altNumpadDigits);
        s.altNumpadDigits.clear();
    }
    if (!release) {
        if (s.traceSink != nullptr && !altNumpad) {
            std::string typed = TypedText(virtualKey);
            if (!typed.empty()) sim::Trace("typed", typed);
        }
        // Only the first press toggles. Repeated presses while the key is held find it already
        // down and leave the lock alone.
        if (virtualKey == kCapital && !s.keyDown[kCapital]) s.capsLock = !s.capsLock;
        TypeInto(TypingTarget(), virtualKey);
    }
    s.keyDown[virtualKey] = !release;
}

bool SendCharacterEvent(char c, uint32_t flags) {
    sim::State& s = S();
    if (!s.unicodeInput) return false;
    // The character travels in the scan code field, and of the caller's flags only the release bit
    // is kept. The state of the keys is neither read nor changed, so held modifiers do not alter
    // the character.
    Log({kVkPacket, uint8_t(c), (flags & kKeyRelease) | kKeyUnicode, s.now});
    if (!(flags & kKeyRelease) && c != '\0' && s.traceSink != nullptr) {
        sim::Trace("typed",
                   strchr("{}^+!#", c) != nullptr ? std::string("{") + c + "}" : std::string(1, c));
    }
    if (!(flags & kKeyRelease) && c != '\0' && sim::Valid(s.focus)) sim::Info(s.focus).title += c;
    return true;
}

uint8_t ScanCodeOfKey(uint8_t virtualKey) { return ScanOf(virtualKey); }

// The low byte of the result is the key and the high byte its modifiers: 0x100 for Shift, 0x200
// for Ctrl, 0x600 for Ctrl with Alt. -1 means that no key types the character. On the German
// layout 'z' gives 0x59, the Y key, and '@' gives 0x651.
int16_t KeyOfCharacter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return int16_t(LetterKey(char(u - 32)));
    if (u >= 'A' && u <= 'Z') return int16_t(0x100 | LetterKey(char(u)));
    switch (u) {
        case ' ': return kSpace;
        case '\t': return kTab;
        case '\r': return kReturn;
        case '\n': return 0x200 | kReturn;  // Ctrl+Enter, as the system answers
        case '\b': return kBack;
        case 0x1B: return 0x1B;
        case '(':
        case ')':
            // This layout takes its other characters from the US table, which does list both
            // parentheses, so they must be refused before the search.
            if (S().layout == sim::Layout::VirtualDisplay) return -1;
            break;
        default: break;
    }
    const KeyChar* begin = S().layout == sim::Layout::German ? kGermanKeys : kUsKeys;
    size_t count = S().layout == sim::Layout::German ? sizeof kGermanKeys / sizeof *kGermanKeys
                                                     : sizeof kUsKeys / sizeof *kUsKeys;
    for (size_t i = 0; i < count; ++i) {
        const KeyChar& k = begin[i];
        // Without the test for 0, a NUL character would match the first empty field of the table.
        if (k.plain == c && c != 0) return int16_t(k.vk);
        if (k.shifted == c && c != 0) return int16_t(0x100 | k.vk);
        if (k.altGr == c && c != 0) return int16_t(0x600 | k.vk);
    }
    return -1;
}

uint8_t OemScanCodeOfCharacter(char c) {
    int16_t key = KeyOfCharacter(c);
    // -1 has to be caught before masking, which would turn it into key 0xFF. The mask drops the
    // modifiers, so '!' and '1' both give scan code 2 on the US layout.
    return key == -1 ? 0 : ScanOf(uint8_t(key & 0xFF));
}

bool CapsLockOn() { return S().capsLock; }

}  // namespace platform

namespace sim {

// This is a reference to the live log, so it shows later events as well; iterators into it may be
// invalidated when another event is added.
const std::vector<KeyEvent>& KeyEvents() { return S().keyEvents; }
bool KeyIsDown(uint8_t virtualKey) { return S().keyDown[virtualKey]; }
void SetCapsLock(bool on) { S().capsLock = on; }
void SetFocus(Window window) { S().focus = window; }
void SetLayout(Layout layout) { S().layout = layout; }
void SetUnicodeInput(bool available) { S().unicodeInput = available; }

// Passing an earlier size of the log as `first` renders only the events since then, for example
// "Shift+ a+ a- Shift-". A `first` at or past the end gives an empty string.
std::string KeyEventsAsText(size_t first) {
    std::string out;
    for (size_t i = first; i < S().keyEvents.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += EventText(S().keyEvents[i]);
    }
    return out;
}

}  // namespace sim
