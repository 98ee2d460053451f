// The key name table of the Send language.
#include "lang/key_names.h"

#include "lang/text.h"

namespace {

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
    {"CTRLDOWN", true, uint8_t(KeyAction::CtrlDown)},
    {"CTRLUP", true, uint8_t(KeyAction::CtrlUp)},
    {"ALTDOWN", true, uint8_t(KeyAction::AltDown)},
    {"ALTUP", true, uint8_t(KeyAction::AltUp)},
    {"SHIFTDOWN", true, uint8_t(KeyAction::ShiftDown)},
    {"SHIFTUP", true, uint8_t(KeyAction::ShiftUp)},
    {"LWINDOWN", true, uint8_t(KeyAction::LeftWinDown)},
    {"LWINUP", true, uint8_t(KeyAction::LeftWinUp)},
    {"RWINDOWN", true, uint8_t(KeyAction::RightWinDown)},
    {"RWINUP", true, uint8_t(KeyAction::RightWinUp)},
    {"ASC", true, uint8_t(KeyAction::Asc)},
};
// KeyNameAt checks its index against kKeyNameCount, not against the table itself. A count larger
// than the table would let it read past the last row, and a smaller one would hide rows from it,
// so adding or removing a row means changing the count too.
static_assert(sizeof kKeyNameTable / sizeof kKeyNameTable[0] == kKeyNameCount, "67 key names");

}  // namespace

// Gives names by position in table order: 0 is ALT, 66 is ASC, and -1 or 67 gives null, so a
// caller can count up from 0 until null. The text is a string literal and stays valid for the
// whole run.
const char* KeyNameAt(int32_t index) {
    return index >= 0 && index < kKeyNameCount ? kKeyNameTable[index].name : nullptr;
}

// Walks the rows from the top and returns a pointer into the constant table, which the caller must
// not free. The row's flag tells how to read its number: for "ctrlup" it is true and the number is
// a KeyAction, while for "bs" it is false and the number is 0x08, the same as for BACKSPACE.
const KeyName* FindKeyName(const char* name) {
    // The row is taken by reference because its address is returned; a copy would be gone once the
    // loop ends.
    for (const KeyName& row : kKeyNameTable) {
        if (EqualsNoCase(name, row.name)) return &row;
    }
    return nullptr;
}
