// The lines a window spy writes for a script: a lasting line (the whole
// title, or the title up to a word, with a whole control text when the
// title does not do) and the shortest title start (match mode 1) or title
// fragment (match mode 2), with a child text when the title alone does not
// do, that pick out one window alone, and how many windows each line
// matches right now by the window finder's own tests. Every window takes
// part, the spy's own too: a script run while the spy is open sees it.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/types.h"

namespace spy {

struct WindowLine {
    int32_t matchMode = 1;
    bool detectHidden = false;  // the line needs DetectHiddenText on
    // False: no line the script can read names the window without naming
    // every window (`why` tells the reason), or the window is gone.
    bool possible = false;
    const char* why = "";
    bool cut = false;   // the title was cut at a word (lasting lines)
    std::string title;  // the patterns as the script must see them
    std::string text;
    int32_t count = 0;         // windows the line matches right now
    bool picksTarget = false;  // the finder takes the target first
};

// The shortest line of `matchMode` (1 or 2) for `target`. The shortest
// title is preferred to any text; when every title the script can hold
// matches other windows too, the shortest child text of the target that
// none of them holds is added. When no line picks out the target alone,
// the line with the longest title the script can hold is given, with its
// count; when that title is empty and no text helps, no line is possible.
WindowLine ShortestWindowLine(platform::Window target, int32_t matchMode);

// A line that stays right when other windows open: the whole title (cut
// at a word when it is long; match mode 2 when the title begins with a
// blank), and a whole control text, or the shortest piece of one, when
// other windows have that title too.
WindowLine LastingWindowLine(platform::Window target);

// A text written as a script argument that the argument splitter and the
// variable expansion turn back into the same text: backslashes, commas and
// percent signs are escaped. False (and nothing written) for a text that
// no argument can hold exactly: control characters, or blanks at its ends.
bool ScriptArgument(const std::string& text, std::string* out);

// "WinWait, TITLE, TEXT" (or "WinActivate, ..."), the text left out when
// empty.
std::string WindowCommandLine(const char* command, const WindowLine& line);

}  // namespace spy
