// How a script names a control of a window and, once the title forms are
// on, a window itself: the forms as text, read alike by the runtime's
// finder and by the checker. The search itself is window/control_finder.h.
//
// A control is named
//   - by its class and instance number, "Edit1", "Button3": the n-th
//     control of that class in the finder's order (every child window at
//     every depth, hidden ones too, in the system's enumeration order);
//   - by its id, "#1002" (decimal);
//   - by its class and exact text, "Button:OK": the first control of that
//     class whose text is exactly the text after the first colon, where a
//     text with Alt-key marks ("&Save") may be written with or without them.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class ControlForm : uint8_t { Invalid, ClassInstance, Id, ClassText };

struct ControlName {
    ControlForm form;
    // ClassInstance: the whole name (where the class ends is only known
    // from the classes found: "SysListView321" is SysListView32's first).
    // ClassText: the class, and `text` points into the name after the colon.
    char className[256];
    const char* text;
    int64_t id;
};

// Reads `name` into `out`; the form Invalid for an empty name, a "#"
// without a decimal number, a class+instance name without a number at its
// end, or a class over 255 characters.
ControlName ParseControlName(const char* name);

// Whether `name` is `className` followed by a decimal number without
// leading zeros; the number into *instance.
bool SplitClassInstance(const char* name, const char* className, int32_t* instance);

// Whether a control's `text` is the text a ClassText name asks for: equal,
// or equal once the Alt-key marks are taken out ("&Save" is "Save", "&&" an "&").
bool ControlTextMatches(const char* text, const char* wanted);

// The window forms a title parameter may begin with while the title forms
// are on: blank-separated words "class:NAME", "program:FILE" (the program's
// file name, without regard to case) and "id:NUMBER" (as WinGetId gave it),
// each at most once, then the title pattern. "title:" ends the forms and
// takes the rest as the pattern, as it stands.
struct WindowForms {
    char className[256];
    char program[256];
    uint64_t id;
    bool hasClass, hasProgram, hasId;
    const char* title;  // points into the parameter
    bool valid;         // false: a form without its value, or given twice
};
WindowForms ParseWindowForms(const char* parameter);
