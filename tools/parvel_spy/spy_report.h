// What the window spy tells about the window under the mouse (or a given
// window): its title, class, program, rectangle and state, the texts of its
// controls in the order the window finder reads them, the control under
// the mouse, the mouse position, and the lines for a script.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/window_info.h"
#include "tools/parvel_spy/script_lines.h"

namespace spy {

struct ControlInfo {
    platform::Window handle = nullptr;
    std::string className;
    std::string text;  // what the window finder reads (GetWindowTextA)
    // What the control holds (WM_GETTEXT, with a time limit), which the
    // control commands read: for another program's edit field it differs.
    bool realTextRead = false;
    std::string realText;
    std::string instanceName;  // "Edit1"
    intptr_t id = 0;           // 0: none
    bool visible = false;
    platform::Rect rect = {0, 0, 0, 0};  // screen coordinates
};

// A control name as the control commands take it, with how many of the
// window's controls it matches now (by the control finder itself).
struct NamedControl {
    std::string name;
    int32_t matches = 0;
};

// A window named by its class or program (the title forms), with its
// count by the window finder itself.
struct FormsLine {
    bool possible = false;
    std::string title;  // "class:NAME" or "class:NAME program:FILE"
    bool detectHidden = false;
    int32_t count = 0;
    bool picksTarget = false;
};

struct SpyReport {
    platform::Window window = nullptr;  // null: no window there
    std::string title;
    std::string className;
    std::string program;
    platform::Rect rect = {0, 0, 0, 0};
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool higherRights = false;
    std::vector<ControlInfo> controls;
    bool hasControl = false;  // a control lies under the mouse
    ControlInfo control;
    std::vector<NamedControl> controlNames;  // its names in every form
    NamedControl lineName;                   // the one the control lines take
    FormsLine byForms;
    bool hasPoint = false;  // the report is for a point on the screen
    int32_t screenX = 0, screenY = 0;
    int32_t windowX = 0, windowY = 0;  // relative to the window's outer rectangle
    WindowLine lasting;                // the whole title, or up to a word
    WindowLine byStart;                // the shortest, match mode 1
    WindowLine byFragment;             // the shortest, match mode 2
};

// The report for the top-level window under the screen point, passing
// over `skip` (the spy's own window, which still counts in the lines:
// a script run while the spy is open sees it).
SpyReport ReportForPoint(int32_t x, int32_t y, platform::Window skip);
// The report moved to another point of the same window: the mouse's place
// and the control under it change, the lines do not.
void MovePoint(SpyReport* report, int32_t x, int32_t y);
// The window's controls read again (their count or texts changed), and
// its lines searched again when one of them holds a text or does not pick
// the window alone (the title alone decides the others).
void RefreshControls(SpyReport* report);
// The report for one window (a child window stands for its top-level one).
SpyReport ReportForWindow(platform::Window window);

// The names of a control in every form the control commands take (class
// and instance, id, class and text), each with its count.
std::vector<NamedControl> ControlNames(platform::Window window, const ControlInfo& control);

// The report as text, lines ended by CR LF: the window, the lines for a
// script, then its controls. The lines for a script alone, with
// `onlyAlone` only those that match this window alone (what Copy takes).
std::string FormatReport(const SpyReport& report);
std::string FormatScriptLines(const SpyReport& report, bool onlyAlone);

}  // namespace spy
