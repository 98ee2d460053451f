// The input commands: the mouse commands, input blocking and Send. Script
// coordinates are pixels from the top-left corner of the foreground
// window's outer rectangle; the events go out in absolute units, each
// followed by a fixed pause.
#include "commands/input_commands.h"

#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "platform/desktop.h"
#include "platform/mouse.h"
#include "platform/timing.h"

namespace {

constexpr int32_t kEventPauseMs = 50;

// The top-left corner of the foreground window's outer rectangle; with no
// foreground window (or none whose rectangle can be read) the screen's
// corner, so that coordinates are then screen pixels.
void ForegroundOrigin(int32_t* left, int32_t* top) {
    platform::Rect rect = {0, 0, 0, 0};
    platform::Window foreground = platform::GetForegroundWin();
    if (foreground == nullptr || !platform::GetWindowRectangle(foreground, &rect)) {
        rect.left = rect.top = 0;
    }
    *left = rect.left;
    *top = rect.top;
}

// pixel * 65536 / size, rounded up: the system turns an absolute position
// back into a pixel truncating (absolute * size / 65536), and only the
// rounded-up value gives the same pixel on every row and column (row 70 of
// 768: 5974, where truncating here gave 5973 and row 69). Done in 64 bits
// and held to the 32-bit range, so that a point far off the screen stays on
// its side instead of wrapping to the other one.
int32_t ScaleToAbsolute(int64_t pixel, int32_t size) {
    if (size <= 0) size = 1;
    int64_t absolute = (pixel * 65536 + size - 1) / size;
    if (absolute > INT32_MAX) return INT32_MAX;
    if (absolute < INT32_MIN) return INT32_MIN;
    return int32_t(absolute);
}

// Turns script coordinates into absolute ones.
void WindowToAbsolute(int32_t& x, int32_t& y) {
    int32_t left, top;
    ForegroundOrigin(&left, &top);
    platform::Rect screen = {0, 0, 0, 0};
    platform::GetWindowRectangle(platform::GetDesktopWin(), &screen);
    x = ScaleToAbsolute(int64_t(x) + left, screen.right);
    y = ScaleToAbsolute(int64_t(y) + top, screen.bottom);
}

void MouseEvent(uint32_t flags, int32_t x, int32_t y) {
    platform::SendMouseEvent(flags | platform::kMouseAbsolute, x, y);
    platform::SleepMs(kEventPauseMs);
}

// Takes two coordinates from the line: the first ends at a comma, the
// second too when `last` is false, else it is the rest of the line.
void TakePoint(const char* line, char* scratch, int32_t& pos, bool last, int32_t& x, int32_t& y) {
    ArgSplitter(',', line, scratch, kScratchSize, pos);
    x = DecimalValue(scratch);
    ArgSplitter(last ? kRestOfLine : ',', line, scratch, kScratchSize, pos);
    y = DecimalValue(scratch);
}

}  // namespace

void CmdMouseMove(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    int32_t x, y;
    TakePoint(line, rest, pos, true, x, y);
    WindowToAbsolute(x, y);
    MouseEvent(platform::kMouseMove, x, y);
}

void CmdClick(Interpreter&, char* line, char* rest, int32_t& pos, int32_t id) {
    int32_t x, y;
    TakePoint(line, rest, pos, true, x, y);
    WindowToAbsolute(x, y);
    bool left = id == Cmd::LeftClick;
    MouseEvent(platform::kMouseMove, x, y);
    MouseEvent(left ? platform::kMouseLeftDown : platform::kMouseRightDown, x, y);
    MouseEvent(left ? platform::kMouseLeftUp : platform::kMouseRightUp, x, y);
}

void CmdClickDrag(Interpreter&, char* line, char* rest, int32_t& pos, int32_t id) {
    int32_t x1, y1, x2, y2;
    TakePoint(line, rest, pos, false, x1, y1);
    TakePoint(line, rest, pos, true, x2, y2);
    WindowToAbsolute(x1, y1);
    WindowToAbsolute(x2, y2);
    bool left = id == Cmd::LeftClickDrag;
    MouseEvent(platform::kMouseMove, x1, y1);
    MouseEvent(left ? platform::kMouseLeftDown : platform::kMouseRightDown, x1, y1);
    MouseEvent(platform::kMouseMove, x2, y2);
    MouseEvent(left ? platform::kMouseLeftUp : platform::kMouseRightUp, x2, y2);
}

void CmdMouseGetPos(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char yName[kScratchSize];
    ArgSplitter(',', line, rest, kScratchSize, pos);
    ArgSplitter(kRestOfLine, line, yName, pos);
    int32_t left, top, x, y;
    ForegroundOrigin(&left, &top);
    platform::GetCursorPosition(&x, &y);
    char digits[12];
    FormatDecimal(int32_t(uint32_t(x) - uint32_t(left)), digits);
    SetVariable(rest, digits);
    FormatDecimal(int32_t(uint32_t(y) - uint32_t(top)), digits);
    SetVariable(yName, digits);
}

void CmdBlockInput(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    keySender.BlockUserInput(IsOn(rest));
}

// Send: the keys of the rest of the line go out through the key sender.
void CmdSend(Interpreter&, char*, char* rest, int32_t&, int32_t) { keySender.SendKeys(rest); }
