// Basic types shared by every platform service: opaque handles and the
// system's show codes. (The fixed sizes of the interpreter's buffers are
// the language's own, in src/lang/text.h.)
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// A window of the desktop. Opaque to the core: the win32 build stores the
// system's handle here, the sim an index into its window list.
struct WindowTag;
using Window = WindowTag*;

// A started child process, owned by whoever started it.
struct ProcessTag;
using Process = ProcessTag*;

// Show codes, as the system's window manager numbers them.
constexpr int kShowHide = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
constexpr int kShowShow = 5;
constexpr int kShowMinimize = 6;
constexpr int kShowRestore = 9;

}  // namespace platform
