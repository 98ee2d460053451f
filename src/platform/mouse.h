// The mouse: synthesised mouse events, the cursor position, and blocking
// the user's keyboard and mouse input.
#pragma once

#include "platform/types.h"

namespace platform {

// Flags of a mouse event, with the system's values.
constexpr uint32_t kMouseMove = 0x0001;
constexpr uint32_t kMouseLeftDown = 0x0002;
constexpr uint32_t kMouseLeftUp = 0x0004;
constexpr uint32_t kMouseRightDown = 0x0008;
constexpr uint32_t kMouseRightUp = 0x0010;
// x and y are absolute: the screen measures 65,536 units each way.
constexpr uint32_t kMouseAbsolute = 0x8000;

// One synthesised mouse event at (x, y), with no wheel data.
void SendMouseEvent(uint32_t flags, int32_t x, int32_t y);
// The cursor position in screen pixels; false (and 0, 0) when unknown.
bool GetCursorPosition(int32_t* x, int32_t* y);
// Blocks (true) or unblocks the user's keyboard and mouse input. Does
// nothing on a system that has no such service.
void BlockUserInput(bool block);

}  // namespace platform
