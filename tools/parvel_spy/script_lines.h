// The lines a window spy writes for a script: the shortest title start
// (match mode 1) or title fragment (match mode 2), with a child text when
// the title alone does not do, that picks out one window alone, and how
// many windows the line matches right now by the window finder's own tests.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/types.h"

namespace spy {

struct WindowLine {
    int32_t matchMode = 1;
    bool detectHidden = false;  // the line needs DetectHiddenText on
    std::string title;          // the patterns as the script must see them
    std::string text;
    int32_t count = 0;         // windows the line matches right now
    bool picksTarget = false;  // the finder takes the target first
};

// The shortest line of `matchMode` (1 or 2) for `target`; `skip` (the spy's
// own window) takes no part. The shortest title is preferred to any text;
// when every title matches other windows too, the shortest child text of
// the target that none of them holds is added. When no line picks out the
// target alone, the line with the full title is given, with its count.
WindowLine ShortestWindowLine(platform::Window target, int32_t matchMode, platform::Window skip);

// A text written as a script argument that the argument splitter and the
// variable expansion turn back into the same text: backslashes, commas and
// percent signs are escaped. False (and nothing written) for a text that
// no argument can hold exactly: control characters, or blanks at its ends.
bool ScriptArgument(const std::string& text, std::string* out);

// "WinWait, TITLE, TEXT" (or "WinActivate, ..."), the text left out when
// empty.
std::string WindowCommandLine(const char* command, const WindowLine& line);

}  // namespace spy
