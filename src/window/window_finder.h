// The window finder of the running script: the first top-level window
// whose title matches the interpreter's title pattern under its title
// match mode and which holds a child window whose text contains its text
// pattern. Used by the window commands and by the adlib step.
#pragma once

#include <stdint.h>

#include "platform/types.h"

class Interpreter;

// Takes the title and the optional text into TitlePattern and TextPattern.
void TakeWindowArgs(Interpreter& in, char* line, char* scratch, int32_t& pos);
// True when a window matches, which FoundWindow then holds.
bool FindTargetWindow(Interpreter& in);
// How many top-level windows that search matches, title forms included;
// `*first` (when not null) receives the one FindTargetWindow takes. The
// spy counts its window lines with it.
int32_t CountTargetWindows(Interpreter& in, platform::Window* first);
// True when FoundWindow holds the text pattern (an empty one always).
bool WindowHasText(Interpreter& in);

// The adlib step's part: takes an adlib line's title and text, each ended
// by a comma, into TitlePattern and TextPattern (false when a comma is
// missing); tells whether the target window is the active one.
bool TakeAdlibWindowArgs(Interpreter& in, char* line, int32_t& pos);
bool TargetWindowActive(Interpreter& in);
