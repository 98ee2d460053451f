// The sim's mouse: a log of mouse events, a cursor that absolute moves
// place on the screen, and a record of input blocking.
#include "platform/mouse.h"
#include "platform/sim/state.h"

namespace {

using sim::S;

// An absolute coordinate (0..65535 across the screen) as a pixel of a
// screen `size` pixels wide, kept on the screen.
int32_t PixelOf(int32_t absolute, int32_t size) {
    if (size <= 0) return 0;
    int64_t pixel = int64_t(absolute) * size / 65536;
    if (pixel < 0) return 0;
    return pixel >= size ? size - 1 : int32_t(pixel);
}

}  // namespace

namespace platform {

void SendMouseEvent(uint32_t flags, int32_t x, int32_t y) {
    sim::State& s = S();
    sim::CountInputEvent();
    if (s.mouseEvents.size() < sim::kMaxLoggedMouseEvents)
        s.mouseEvents.push_back({flags, x, y, s.now});
    // As on the system, the position counts only for a move.
    if ((flags & kMouseAbsolute) && (flags & kMouseMove)) {
        const Rect& screen = sim::Info(s.desktop).rect;
        s.cursorX = PixelOf(x, screen.right);
        s.cursorY = PixelOf(y, screen.bottom);
    }
}

bool GetCursorPosition(int32_t* x, int32_t* y) {
    *x = S().cursorX;
    *y = S().cursorY;
    return true;
}

void BlockUserInput(bool block) {
    if (!S().blockInputMissing) sim::AppendToLog(S().inputBlocks, block);
}

}  // namespace platform

namespace sim {

const std::vector<MouseEvent>& MouseEvents() { return S().mouseEvents; }
void SetCursor(int32_t x, int32_t y) {
    S().cursorX = x;
    S().cursorY = y;
}
int32_t CursorX() { return S().cursorX; }
int32_t CursorY() { return S().cursorY; }
const std::vector<bool>& InputBlocks() { return S().inputBlocks; }
void SetBlockInputMissing(bool missing) { S().blockInputMissing = missing; }

}  // namespace sim
