// What a window spy reads about the sim's windows.
#include <string.h>

#include <algorithm>
#include <string>

#include "platform/desktop.h"
#include "platform/sim/state.h"
#include "platform/window_info.h"

namespace platform {

using sim::S;
using sim::Valid;

// These queries only read the shared window list; a handle that is not valid yields null, false or
// an empty text. A point is resolved in two steps: TopWindowAt walks zOrder from the front, then
// ChildWindowAt descends from the window it is given. TopLevelWindowOf goes the other way, up the
// parent links. Texts leave through CopyOut, which cuts them to the caller's buffer.
static bool Contains(const Rect& r, int32_t x, int32_t y) {
    // Right and bottom are exclusive: a window from 0 to 100 holds 99 but not 100, so adjoining
    // windows never share a point.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

static int CopyOut(const std::string& text, char* out, int outSize) {
    if (outSize <= 0) return 0;
    size_t n = std::min(text.size(), size_t(outSize - 1));
    memcpy(out, text.data(), n);
    out[n] = '\0';
    return int(n);
}

Window TopWindowAt(int32_t x, int32_t y, Window skip) {
    for (Window w : S().zOrder) {
        const sim::SimWindow& info = sim::Info(w);
        // Windows owned by `skip` are passed over with it. The null test matters: without it, a
        // null `skip` would match every window that has no owner.
        if (!Valid(w) || w == skip || (skip != nullptr && info.owner == skip)) continue;
        if (!info.visible || info.minimized) continue;
        Rect r;
        if (GetWindowRectangle(w, &r) && Contains(r, x, y)) return w;
    }
    return nullptr;
}

// Shown with all its parents up to `top`.
static bool ShownWithin(Window w, Window top) {
    for (; w != nullptr && w != top; w = sim::Info(w).parent) {
        if (!Valid(w) || !sim::Info(w).visible) return false;
    }
    return w == top;
}

Window ChildWindowAt(Window top, int32_t x, int32_t y) {
    // The smallest shown control at the point, at any depth: a group box
    // around an edit field gives way to the field. Siblings are in
    // creation order, the first one on top, as the system stacks the
    // controls of a dialog; of two alike the first wins.
    Window found = nullptr;
    int64_t foundArea = 0;
    for (size_t i = 1; i < S().windows.size(); ++i) {
        Window w = sim::HandleOf(i);
        if (w == top || !Valid(w) || !ShownWithin(w, top)) continue;
        Rect r;
        if (!GetWindowRectangle(w, &r) || !Contains(r, x, y)) continue;
        int64_t area = int64_t(r.right - r.left) * (r.bottom - r.top);
        if (found == nullptr || area < foundArea) {
            found = w;
            foundArea = area;
        }
    }
    return found;
}

Window TopLevelWindowOf(Window window) {
    if (!Valid(window)) return nullptr;
    // Follows parents only, not owners, so an owned dialog counts as its own top-level window.
    while (sim::Info(window).parent != nullptr)
        window = sim::Info(window).parent;
    return window;
}

int GetWindowClassName(Window window, char* out, int outSize) {
    if (outSize > 0) out[0] = '\0';
    return Valid(window) ? CopyOut(sim::Info(window).className, out, outSize) : 0;
}

bool IsWindowMaximized(Window window) { return Valid(window) && sim::Info(window).maximized; }

int GetWindowProgramName(Window window, char* out, int outSize) {
    if (outSize > 0) out[0] = '\0';
    if (!Valid(window)) return 0;
    const sim::SimWindow& info = sim::Info(window);
    if (info.thread != sim::kOwnThread) return CopyOut(info.program, out, outSize);
    // The program's own windows: the file name of its own path.
    const std::string& path = S().programPath;
    // Accepts both separators: C:\bin/run.exe gives run.exe, and a path without any is used whole.
    size_t slash = path.find_last_of("\\/");
    return CopyOut(slash == std::string::npos ? path : path.substr(slash + 1), out, outSize);
}

bool WindowHasHigherRights(Window window) {
    return Valid(window) && sim::Info(window).higherRights;
}

}  // namespace platform
