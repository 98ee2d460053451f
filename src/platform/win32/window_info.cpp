// What a window spy reads about the desktop's windows on Windows.
#include <windows.h>
// (after windows.h, whose types it uses)
#include <tlhelp32.h>

#include <string.h>

#include "platform/desktop.h"
#include "platform/window_info.h"

namespace platform {

static HWND H(Window w) { return reinterpret_cast<HWND>(w); }
static Window W(HWND h) { return reinterpret_cast<Window>(h); }

static bool Skipped(HWND window, HWND skip) {
    return skip != nullptr && (window == skip || GetWindow(window, GW_OWNER) == skip);
}

struct BelowSkip {
    POINT point;
    HWND skip;
    HWND found;
};

static BOOL CALLBACK FindBelowSkip(HWND window, LPARAM param) {
    BelowSkip* search = reinterpret_cast<BelowSkip*>(param);
    RECT r;
    if (Skipped(window, search->skip) || !IsWindowVisible(window) || IsIconic(window)) return TRUE;
    if (!GetWindowRect(window, &r) || !PtInRect(&r, search->point)) return TRUE;
    search->found = window;
    return FALSE;
}

Window TopWindowAt(int32_t x, int32_t y, Window skip) {
    POINT point = {x, y};
    HWND hit = WindowFromPoint(point);
    if (hit != nullptr) hit = GetAncestor(hit, GA_ROOT);
    if (hit != nullptr && !Skipped(hit, H(skip)))
        return hit == GetDesktopWindow() ? nullptr : W(hit);
    // On the skipped window: the window below it, in the z-order.
    BelowSkip search = {point, H(skip), nullptr};
    EnumWindows(FindBelowSkip, reinterpret_cast<LPARAM>(&search));
    return W(search.found);
}

struct SmallestAt {
    POINT point;
    HWND found;
    LONGLONG area;
};

static BOOL CALLBACK FindSmallest(HWND child, LPARAM param) {
    SmallestAt* search = reinterpret_cast<SmallestAt*>(param);
    RECT r;
    if (!IsWindowVisible(child) || !GetWindowRect(child, &r) || !PtInRect(&r, search->point))
        return TRUE;
    LONGLONG area = LONGLONG(r.right - r.left) * (r.bottom - r.top);
    if (search->found == nullptr || area < search->area) {
        search->found = child;
        search->area = area;
    }
    return TRUE;
}

Window ChildWindowAt(Window top, int32_t x, int32_t y) {
    // The smallest visible control at the point, at any depth: a group box
    // is a sibling of the fields it frames, often on top of them, and
    // ChildWindowFromPointEx would stop at it.
    SmallestAt search = {{x, y}, nullptr, 0};
    EnumChildWindows(H(top), FindSmallest, reinterpret_cast<LPARAM>(&search));
    return W(search.found);
}

Window TopLevelWindowOf(Window window) { return W(GetAncestor(H(window), GA_ROOT)); }

int GetWindowClassName(Window window, char* out, int outSize) {
    if (outSize <= 0) return 0;
    int length = GetClassNameA(H(window), out, outSize);
    if (length <= 0) length = 0;
    if (length >= outSize) length = outSize - 1;
    out[length] = '\0';
    return length;
}

bool IsWindowMaximized(Window window) { return IsZoomed(H(window)) != 0; }

int GetWindowProgramName(Window window, char* out, int outSize) {
    if (outSize <= 0) return 0;
    out[0] = '\0';
    DWORD process = 0;
    if (GetWindowThreadProcessId(H(window), &process) == 0) return 0;
    // The process list needs no rights on the process itself, so it also
    // names programs that run with higher rights.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    int length = 0;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID != process) continue;
        // The 95 family gives the full path: keep the file name.
        const char* name = entry.szExeFile;
        for (const char* c = entry.szExeFile; *c != '\0'; ++c) {
            if (*c == '\\' || *c == '/') name = c + 1;
        }
        length = int(strlen(name));
        if (length >= outSize) length = outSize - 1;
        memcpy(out, name, size_t(length));
        out[length] = '\0';
        break;
    }
    CloseHandle(snapshot);
    return length;
}

// The integrity level of a process's token (its last sub-authority), -1
// where the system has none (before Vista) or it cannot be read.
static long IntegrityLevel(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return GetLastError() == ERROR_ACCESS_DENIED ? 0x7FFFFFFF : -1;
    }
    long level = -1;
    DWORD size = 0;
    unsigned char buffer[256];
    if (GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
        PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
        UCHAR count = *GetSidSubAuthorityCount(sid);
        if (count > 0) level = long(*GetSidSubAuthority(sid, count - 1));
    }
    CloseHandle(token);
    return level;
}

bool WindowHasHigherRights(Window window) {
    DWORD id = 0;
    GetWindowThreadProcessId(H(window), &id);
    if (id == 0 || id == GetCurrentProcessId()) return false;
    const DWORD kQueryLimited = 0x1000;  // from Vista on; older systems refuse it
    HANDLE process = OpenProcess(kQueryLimited, FALSE, id);
    if (process == nullptr) process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id);
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    long theirs = IntegrityLevel(process);
    CloseHandle(process);
    long ours = IntegrityLevel(GetCurrentProcess());
    return theirs >= 0 && ours >= 0 && theirs > ours;
}

}  // namespace platform
