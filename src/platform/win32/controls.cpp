// Other programs' controls on Windows. Every message is sent with
// SendMessageTimeout, so a program that stopped answering costs the caller
// at most the time limit; a window the system already marks hung answers
// at once.
#include <windows.h>
// (after windows.h, whose types it uses)
#include <commctrl.h>

#include <string.h>

#include "platform/controls.h"

namespace platform {

static HWND H(Window w) { return reinterpret_cast<HWND>(w); }

// Sends one message with the time limit; *result gets the answer.
static Reply Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, uint32_t waitMs,
                  DWORD_PTR* result, bool unicode = false) {
    if (!IsWindow(window)) return Reply::Gone;
    DWORD_PTR answer = 0;
    SetLastError(0);
    LRESULT sent = unicode ? SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG,
                                                 UINT(waitMs), &answer)
                           : SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG,
                                                 UINT(waitMs), &answer);
    if (sent == 0) {
        // A window that went meanwhile fails with another error than a hung one.
        return IsWindow(window) ? Reply::TimedOut : Reply::Gone;
    }
    if (result != nullptr) *result = answer;
    return Reply::Done;
}

intptr_t GetControlId(Window control) { return intptr_t(GetDlgCtrlID(H(control))); }

bool IsWindowEnabled(Window window) { return ::IsWindowEnabled(H(window)) != 0; }

// A window handle's value is the same in every process of a session and
// fits in 32 bits, also for a 64-bit program.
uint64_t WindowIdOf(Window window) {
    return uint64_t(uint32_t(reinterpret_cast<uintptr_t>(H(window))));
}

Window WindowFromId(uint64_t id) {
    if (id == 0 || id > 0xFFFFFFFFu) return nullptr;
    HWND window = reinterpret_cast<HWND>(uintptr_t(id));
    return IsWindow(window) ? reinterpret_cast<Window>(window) : nullptr;
}

Reply ReadControlText(Window control, char* out, int outSize, int* length, uint32_t waitMs) {
    *length = 0;
    if (outSize <= 0) return Reply::Gone;
    out[0] = '\0';
    DWORD_PTR copied = 0;
    Reply reply = Send(H(control), WM_GETTEXT, WPARAM(outSize), reinterpret_cast<LPARAM>(out),
                       waitMs, &copied);
    if (reply != Reply::Done) {
        out[0] = '\0';
        return reply;
    }
    int n = int(copied);
    if (n < 0) n = 0;
    if (n >= outSize) n = outSize - 1;
    out[n] = '\0';
    *length = int(strlen(out));
    return Reply::Done;
}

Reply WriteControlText(Window control, const char* text, uint32_t waitMs) {
    DWORD_PTR result = 0;
    Reply reply = Send(H(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), waitMs, &result);
    if (reply == Reply::Done && result == 0) return Reply::Gone;
    return reply;
}

Reply PressButton(Window control, uint32_t waitMs) {
    return Send(H(control), BM_CLICK, 0, 0, waitMs, nullptr);
}

bool PostClick(Window control, int button, int32_t x, int32_t y, int count) {
    UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, twice = WM_LBUTTONDBLCLK;
    WPARAM held = MK_LBUTTON;
    if (button == kButtonRight) {
        down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, twice = WM_RBUTTONDBLCLK, held = MK_RBUTTON;
    } else if (button == kButtonMiddle) {
        down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, twice = WM_MBUTTONDBLCLK, held = MK_MBUTTON;
    }
    HWND window = H(control);
    LPARAM at = MAKELPARAM(x, y);
    for (int i = 0; i < count; ++i) {
        UINT press = (i % 2 == 1) ? twice : down;
        if (!PostMessageA(window, press, held, at)) return false;
        if (!PostMessageA(window, up, 0, at)) return false;
    }
    return true;
}

uint32_t ButtonKind(Window control) {
    return uint32_t(GetWindowLongPtrA(H(control), GWL_STYLE)) & BS_TYPEMASK;
}

Reply GetCheckState(Window control, int32_t* state, uint32_t waitMs) {
    DWORD_PTR result = 0;
    Reply reply = Send(H(control), BM_GETCHECK, 0, 0, waitMs, &result);
    *state = reply == Reply::Done ? int32_t(result) : 0;
    return reply;
}

static UINT CountMessage(ListKind kind) {
    if (kind == ListKind::ListView) return LVM_GETITEMCOUNT;
    if (kind == ListKind::TreeView) return TVM_GETCOUNT;
    return kind == ListKind::ComboBox ? CB_GETCOUNT : LB_GETCOUNT;
}

// A list view item record, with room for an item's text behind it, in the
// list view's own process: the system copies nothing across processes for
// the list view's messages.
struct ItemBuffer {
    HANDLE process;  // null for a list view of this process
    char* remote;    // where the record is, in the list view's process
};
constexpr SIZE_T kItemTextChars = 1024;
constexpr SIZE_T kItemBufferSize = sizeof(LVITEMW) + (kItemTextChars + 1) * sizeof(wchar_t);
static char localItemBuffer[kItemBufferSize];

static bool IsWow64(HANDLE process) {
    BOOL wow = FALSE;
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process");
    IsWow64Fn isWow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(found));
    return isWow64 != nullptr && isWow64(process, &wow) && wow;
}

static bool OpenItemBuffer(HWND listView, ItemBuffer* buffer) {
    DWORD id = 0;
    GetWindowThreadProcessId(listView, &id);
    buffer->process = nullptr;
    buffer->remote = localItemBuffer;
    if (id == GetCurrentProcessId()) return true;
    HANDLE process = OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
        FALSE, id);
    if (process == nullptr) return false;
    // The record's layout is this program's: only a program of the same
    // bitness reads it right.
    if (IsWow64(process) != IsWow64(GetCurrentProcess())) {
        CloseHandle(process);
        return false;
    }
    void* remote = VirtualAllocEx(process, nullptr, kItemBufferSize, MEM_COMMIT, PAGE_READWRITE);
    if (remote == nullptr) {
        CloseHandle(process);
        return false;
    }
    buffer->process = process;
    buffer->remote = static_cast<char*>(remote);
    return true;
}

static void CloseItemBuffer(ItemBuffer* buffer) {
    if (buffer->process == nullptr) return;
    VirtualFreeEx(buffer->process, buffer->remote, 0, MEM_RELEASE);
    CloseHandle(buffer->process);
}

// Puts a list view's or tree view's item record (at most an LVITEMW's
// size) at the start of the buffer.
static bool PutItem(const ItemBuffer& buffer, const void* item, SIZE_T size) {
    if (buffer.process == nullptr) {
        memcpy(buffer.remote, item, size);
        return true;
    }
    SIZE_T written = 0;
    return WriteProcessMemory(buffer.process, buffer.remote, item, size, &written) &&
           written == size;
}
static bool PutItem(const ItemBuffer& buffer, const LVITEMW& item) {
    return PutItem(buffer, &item, sizeof item);
}

static bool TakeText(const ItemBuffer& buffer, wchar_t* out) {
    const char* from = buffer.remote + sizeof(LVITEMW);
    SIZE_T size = kItemTextChars * sizeof(wchar_t);
    if (buffer.process == nullptr) {
        memcpy(out, from, size);
        return true;
    }
    SIZE_T read = 0;
    return ReadProcessMemory(buffer.process, from, out, size, &read) && read == size;
}

static void ToCodePage(const wchar_t* wide, char* out, int outSize);

// A tree view's items are the ones it shows, in order: the root items and
// the items of every expanded one (TVGN_NEXTVISIBLE). Item handles are
// asked for one step at a time; the walk's last place is kept for the next
// index only, so that reading the items in order costs one step each.
struct TreeWalk {
    HWND tree;
    int32_t index;
    HTREEITEM item;
};
static TreeWalk treeWalk = {nullptr, -1, nullptr};

static Reply TreeItemAt(HWND tree, int32_t index, HTREEITEM* item, uint32_t waitMs) {
    *item = nullptr;
    if (index < 0) return Reply::Gone;
    DWORD_PTR next = 0;
    int32_t at = 0;
    HTREEITEM current = nullptr;
    if (treeWalk.tree == tree && treeWalk.item != nullptr && treeWalk.index == index - 1) {
        at = treeWalk.index;
        current = treeWalk.item;
    } else {
        Reply reply = Send(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0, waitMs, &next);
        if (reply != Reply::Done) return reply;
        current = reinterpret_cast<HTREEITEM>(next);
    }
    treeWalk.tree = nullptr;
    for (; current != nullptr && at < index; ++at) {
        Reply reply = Send(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE,
                           reinterpret_cast<LPARAM>(current), waitMs, &next);
        if (reply != Reply::Done) return reply;
        current = reinterpret_cast<HTREEITEM>(next);
    }
    if (current == nullptr) return Reply::Gone;
    treeWalk = {tree, index, current};
    *item = current;
    return Reply::Done;
}

// The shown items, counted by walking them; `*position` (when not null)
// gets the index of `wanted` among them, -1 when it is not shown.
static Reply CountTreeItems(HWND tree, int32_t* count, HTREEITEM wanted, int32_t* position,
                            uint32_t waitMs) {
    *count = 0;
    if (position != nullptr) *position = -1;
    DWORD_PTR next = 0;
    Reply reply = Send(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0, waitMs, &next);
    for (HTREEITEM item = reinterpret_cast<HTREEITEM>(next); reply == Reply::Done && item;
         item = reinterpret_cast<HTREEITEM>(next)) {
        if (item == wanted && position != nullptr) *position = *count;
        *count += 1;
        reply = Send(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item),
                     waitMs, &next);
    }
    return reply;
}

static Reply GetTreeItem(HWND tree, int32_t index, char* out, int outSize, uint32_t waitMs) {
    HTREEITEM handle = nullptr;
    Reply reply = TreeItemAt(tree, index, &handle, waitMs);
    if (reply != Reply::Done) return reply;
    ItemBuffer buffer;
    if (!OpenItemBuffer(tree, &buffer)) return Reply::Gone;
    TVITEMW item;
    memset(&item, 0, sizeof item);
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = reinterpret_cast<LPWSTR>(buffer.remote + sizeof(LVITEMW));
    item.cchTextMax = int(kItemTextChars);
    static wchar_t wide[kItemTextChars + 1];
    wide[0] = 0;
    reply = Reply::Gone;
    if (PutItem(buffer, &item, sizeof item)) {
        DWORD_PTR result = 0;
        reply = Send(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(buffer.remote), waitMs,
                     &result, true);
        if (reply == Reply::Done && (result == 0 || !TakeText(buffer, wide))) reply = Reply::Gone;
    }
    CloseItemBuffer(&buffer);
    wide[kItemTextChars] = 0;
    if (reply == Reply::Done) ToCodePage(wide, out, outSize);
    return reply;
}

static Reply GetListViewItem(HWND listView, int32_t index, char* out, int outSize,
                             uint32_t waitMs) {
    ItemBuffer buffer;
    if (!OpenItemBuffer(listView, &buffer)) return Reply::Gone;
    LVITEMW item;
    memset(&item, 0, sizeof item);
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = reinterpret_cast<LPWSTR>(buffer.remote + sizeof(LVITEMW));
    item.cchTextMax = int(kItemTextChars);
    static wchar_t wide[kItemTextChars + 1];
    wide[0] = 0;
    Reply reply = Reply::Gone;
    if (PutItem(buffer, item)) {
        DWORD_PTR copied = 0;
        reply = Send(listView, LVM_GETITEMTEXTW, WPARAM(index),
                     reinterpret_cast<LPARAM>(buffer.remote), waitMs, &copied, true);
        if (reply == Reply::Done && !TakeText(buffer, wide)) reply = Reply::Gone;
    }
    CloseItemBuffer(&buffer);
    wide[kItemTextChars] = 0;
    if (reply == Reply::Done) ToCodePage(wide, out, outSize);
    return reply;
}

static Reply SelectListViewItem(HWND listView, int32_t index, uint32_t waitMs) {
    ItemBuffer buffer;
    if (!OpenItemBuffer(listView, &buffer)) return Reply::Gone;
    LVITEMW item;
    memset(&item, 0, sizeof item);
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    Reply reply = Reply::Gone;
    DWORD_PTR result = 0;
    // Every item cleared first (item -1), then the one chosen.
    if (PutItem(buffer, item)) {
        reply = Send(listView, LVM_SETITEMSTATE, WPARAM(-1),
                     reinterpret_cast<LPARAM>(buffer.remote), waitMs, &result);
    }
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (reply == Reply::Done && PutItem(buffer, item)) {
        reply = Send(listView, LVM_SETITEMSTATE, WPARAM(index),
                     reinterpret_cast<LPARAM>(buffer.remote), waitMs, &result);
        if (reply == Reply::Done && result == 0) reply = Reply::Gone;
    }
    CloseItemBuffer(&buffer);
    return reply;
}

Reply GetListCount(Window control, ListKind kind, int32_t* count, uint32_t waitMs) {
    if (kind == ListKind::TreeView)
        return CountTreeItems(H(control), count, nullptr, nullptr, waitMs);
    DWORD_PTR result = 0;
    *count = 0;
    Reply reply = Send(H(control), CountMessage(kind), 0, 0, waitMs, &result);
    if (reply != Reply::Done) return reply;
    if (LRESULT(result) < 0) return Reply::Gone;  // LB_ERR: not a list
    *count = int32_t(result);
    return Reply::Done;
}

static void ToCodePage(const wchar_t* wide, char* out, int outSize) {
    // Converted whole, then cut to fit `out`.
    static char narrow[65536];
    int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, int(sizeof narrow), nullptr, nullptr);
    if (n <= 0) narrow[0] = '\0';
    size_t kept = strlen(narrow);
    if (kept >= size_t(outSize)) kept = size_t(outSize) - 1;
    memcpy(out, narrow, kept);
    out[kept] = '\0';
}

Reply GetListItem(Window control, ListKind kind, int32_t index, char* out, int outSize,
                  uint32_t waitMs) {
    if (outSize <= 0) return Reply::Gone;
    out[0] = '\0';
    if (kind == ListKind::ListView) {
        int32_t count = 0;
        Reply reply = GetListCount(control, kind, &count, waitMs);
        if (reply != Reply::Done) return reply;
        if (index < 0 || index >= count) return Reply::Gone;
        return GetListViewItem(H(control), index, out, outSize, waitMs);
    }
    if (kind == ListKind::TreeView) return GetTreeItem(H(control), index, out, outSize, waitMs);
    bool combo = kind == ListKind::ComboBox;
    DWORD_PTR length = 0;
    Reply reply = Send(H(control), combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(index), 0,
                       waitMs, &length, true);
    if (reply != Reply::Done) return reply;
    if (LRESULT(length) < 0) return Reply::Gone;
    static wchar_t wide[32768];
    if (length >= sizeof wide / sizeof wide[0]) return Reply::Gone;
    wide[0] = 0;
    DWORD_PTR copied = 0;
    reply = Send(H(control), combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(index),
                 reinterpret_cast<LPARAM>(wide), waitMs, &copied, true);
    if (reply != Reply::Done) return reply;
    if (LRESULT(copied) < 0) return Reply::Gone;
    wide[copied < length ? copied : length] = 0;
    ToCodePage(wide, out, outSize);
    return Reply::Done;
}

Reply GetListSelection(Window control, ListKind kind, int32_t* index, uint32_t waitMs) {
    DWORD_PTR result = 0;
    *index = -1;
    if (kind == ListKind::TreeView) {
        Reply reply = Send(H(control), TVM_GETNEXTITEM, TVGN_CARET, 0, waitMs, &result);
        if (reply != Reply::Done || result == 0) return reply;
        int32_t count = 0;
        return CountTreeItems(H(control), &count, reinterpret_cast<HTREEITEM>(result), index,
                              waitMs);
    }
    if (kind == ListKind::ListView) {
        Reply reply = Send(H(control), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED, waitMs, &result);
        if (reply == Reply::Done) *index = int32_t(LRESULT(result));
        return reply;
    }
    Reply reply = Send(H(control), kind == ListKind::ComboBox ? CB_GETCURSEL : LB_GETCURSEL, 0, 0,
                       waitMs, &result);
    if (reply == Reply::Done) *index = int32_t(LRESULT(result));
    return reply;
}

Reply SelectListItem(Window control, ListKind kind, int32_t index, uint32_t waitMs) {
    HWND window = H(control);
    if (kind == ListKind::ListView) {
        int32_t count = 0;
        Reply reply = GetListCount(control, kind, &count, waitMs);
        if (reply != Reply::Done) return reply;
        if (index < 0 || index >= count) return Reply::Gone;
        // The list view tells its parent itself (LVN_ITEMCHANGED).
        return SelectListViewItem(window, index, waitMs);
    }
    if (kind == ListKind::TreeView) {
        // So does a tree view (TVN_SELCHANGED).
        HTREEITEM item = nullptr;
        Reply reply = TreeItemAt(window, index, &item, waitMs);
        DWORD_PTR selected = 0;
        if (reply == Reply::Done) {
            reply = Send(window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item), waitMs,
                         &selected);
        }
        if (reply == Reply::Done && selected == 0) reply = Reply::Gone;
        return reply;
    }
    bool combo = kind == ListKind::ComboBox;
    DWORD_PTR result = 0;
    Reply reply =
        Send(window, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0, waitMs, &result);
    if (reply != Reply::Done) return reply;
    if (LRESULT(result) < 0) return Reply::Gone;
    // The parent hears of it as of the user's choice.
    HWND parent = GetParent(window);
    if (parent != nullptr) {
        WORD id = WORD(GetDlgCtrlID(window));
        WPARAM notify = MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
        PostMessageA(parent, WM_COMMAND, notify, reinterpret_cast<LPARAM>(window));
        if (combo) {
            PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                         reinterpret_cast<LPARAM>(window));
        }
    }
    return Reply::Done;
}

bool PostCharacter(Window control, uint16_t character) {
    return PostMessageW(H(control), WM_CHAR, WPARAM(character), 1) != 0;
}

bool PostKey(Window control, uint8_t virtualKey, bool release) {
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    LPARAM data = LPARAM(1 | (scan << 16));
    if (release) data |= LPARAM(0xC0000000u);
    return PostMessageA(H(control), release ? WM_KEYUP : WM_KEYDOWN, virtualKey, data) != 0;
}

Reply FocusControl(Window control, uint32_t waitMs) {
    HWND window = H(control);
    if (!IsWindow(window)) return Reply::Gone;
    Reply reply = Send(window, WM_NULL, 0, 0, waitMs, nullptr);
    if (reply != Reply::Done) return reply;
    DWORD theirs = GetWindowThreadProcessId(window, nullptr);
    DWORD ours = GetCurrentThreadId();
    bool joined = theirs != ours && AttachThreadInput(ours, theirs, TRUE);
    SetFocus(window);
    bool focused = GetFocus() == window;
    if (joined) AttachThreadInput(ours, theirs, FALSE);
    return focused ? Reply::Done : Reply::Gone;
}

}  // namespace platform
