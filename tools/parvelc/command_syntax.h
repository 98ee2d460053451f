// The parameters of every command: their names and what kind of value
// each takes, in the order the handlers take them. The checker reads lines
// with it and the reference documents it; names and minimum counts come
// from the runtime's own command table.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace parvelc {

enum class ParamKind : uint8_t {
    Text,        // any text
    Prose,       // text shown to a person or written out: ";" and "\n" are meant there
    Number,      // read as a decimal integer; other text counts as 0
    Variable,    // the bare name of a variable
    Output,      // the bare name of a variable the command sets
    Title,       // a window title pattern
    WindowText,  // a text that a window must hold
    Path,        // a file, directory or registry path: single backslashes are escapes
    Label,       // a label name
    Keys,        // the Send key language
    Command,     // the rest of the line is a command of its own
    MsgBoxType,  // the message box style number
    Answer,      // a button word of IfMsgBox
    RootKey,     // a registry root key name
    OnOff,       // On turns it on, every other text off
    Flag,        // on when its first character is 1
    Word,        // one of `words`; the runtime treats any other text as `otherwise` says
    TimeStamp,   // YYYYMMDDHHMMSS, the later parts optional; empty: now
    Control,     // a control's name: Edit1, #1002 or Button:OK
};

struct ParamSyntax {
    const char* name;
    ParamKind kind;
    const char* words = nullptr;      // Word: the words known, "hide|min|max", any case
    const char* otherwise = nullptr;  // Word: what the command does with another text
};

constexpr int kMaxParams = 7;

struct CommandSyntax {
    const char* displayName;  // how the reference writes it; matched without regard to case
    int count;                // parameters in all; the optional ones come last
    ParamSyntax params[kMaxParams];
};

// Indexed by the command's id (Cmd::Id).
const CommandSyntax& SyntaxOf(int32_t commandId);

// The command as a user writes it, optional parameters in brackets:
// "WinWait, title [, text [, seconds]]".
std::string SyntaxLine(int32_t commandId);

// Every command as the reference writes it, in id order, and every Send
// key name: the lists "did you mean" searches and the editors' grammars name.
std::vector<std::string> CommandNames();
std::vector<std::string> KeyNames();

}  // namespace parvelc
