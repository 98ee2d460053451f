// Finds a control of a window by the names of lang/control_names.h, walking
// the window's children in the finder's order through the platform seam.
// The control commands and the window spy (which writes control names and
// counts what a name matches) share it, so both read a name alike.
#pragma once

#include "lang/control_names.h"
#include "platform/controls.h"
#include "platform/types.h"

// What a search came to: the control (null when none), and whether a
// control's text could not be read in time (a ClassText name reads texts).
struct ControlSearch {
    platform::Window control;
    platform::Reply reply;  // Done (found), Gone (none), TimedOut
    int32_t matches;        // how many controls the name matches
};

// Finds the first control of `window` that `name` names. Texts are read
// with the time limit `waitMs` in all: once it has passed, the search ends
// with TimedOut. With `countAll`, the walk goes on past the first match to
// count them all (for the spy).
ControlSearch FindControl(platform::Window window, const ControlName& name, uint32_t waitMs,
                          bool countAll = false);

// The class+instance name of `control` in `window` ("Edit1") into `out`
// (at most outSize - 1 characters); 0, with the empty text, when the
// control is not one of the window's.
int ControlInstanceName(platform::Window window, platform::Window control, char* out, int outSize);
