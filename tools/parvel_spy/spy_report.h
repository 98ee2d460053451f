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
    std::string className;
    std::string text;
    bool visible = false;
    platform::Rect rect = {0, 0, 0, 0};  // screen coordinates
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
    bool hasPoint = false;  // the report is for a point on the screen
    int32_t screenX = 0, screenY = 0;
    int32_t windowX = 0, windowY = 0;  // relative to the window's outer rectangle
    WindowLine byStart;                // match mode 1
    WindowLine byFragment;             // match mode 2
};

// The report for the top-level window under the screen point, passing
// over `skip` (the spy's own window).
SpyReport ReportForPoint(int32_t x, int32_t y, platform::Window skip);
// The report for one window (a child window stands for its top-level one).
SpyReport ReportForWindow(platform::Window window, platform::Window skip);

// The report as text, lines ended by CR LF; the lines for a script alone.
std::string FormatReport(const SpyReport& report);
std::string FormatScriptLines(const SpyReport& report);

}  // namespace spy
