// The key names of the Send language's brace groups ({ENTER}, {CTRLDOWN}):
// for each, the virtual key it sends or the action it stands for.
#pragma once

#include <stdint.h>

// What a name that sends no single key does.
enum class KeyAction : uint8_t {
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
    bool isAction;  // `code` is a KeyAction, else a virtual key
    uint8_t code;
};

// The names in lookup order; the first equal name counts.
constexpr int32_t kKeyNameCount = 67;

const char* KeyNameAt(int32_t index);  // null outside 0..kKeyNameCount - 1
// The row of the name equal to `name` without regard to case, or null.
const KeyName* FindKeyName(const char* name);
