// Started programs and the shutdown request on Windows.
#include <string.h>
#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include "platform/process.h"

namespace platform {

Process StartProgram(char* commandLine, const char* workingDir, int showCode) {
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;  // 68 bytes
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(showCode);
    PROCESS_INFORMATION info;
    memset(&info, 0, sizeof info);
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, workingDir,
                        &startup, &info)) {
        return nullptr;
    }
    CloseHandle(info.hThread);
    return reinterpret_cast<Process>(info.hProcess);
}

bool ProcessEnded(Process process, int32_t* exitCode) {
    HANDLE handle = reinterpret_cast<HANDLE>(process);
    // Waiting on the handle tells an ended child from a running one even
    // when it ended with the code 259 (which the status query reports for
    // running children too).
    DWORD wait = WaitForSingleObject(handle, 0);
    if (wait == WAIT_TIMEOUT) return false;
    DWORD code = 0;
    *exitCode = (wait == WAIT_OBJECT_0 && GetExitCodeProcess(handle, &code)) ? int32_t(code) : -1;
    return true;
}

void CloseProcess(Process process) { CloseHandle(reinterpret_cast<HANDLE>(process)); }

void EnumerateProcesses(ProcessVisitor visit, void* context) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry;
    memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        // The 95 family gives the whole path: only its last part is the name.
        const char* name = entry.szExeFile;
        for (const char* at = entry.szExeFile; *at != '\0'; ++at) {
            if (*at == '\\' || *at == '/') name = at + 1;
        }
        if (!visit(uint32_t(entry.th32ProcessID), name, context)) break;
    }
    CloseHandle(snapshot);
}

uint32_t OwnProcessId() { return uint32_t(GetCurrentProcessId()); }

namespace {

struct CloseRequest {
    DWORD process;
    int asked;
};

BOOL CALLBACK AskWindowToClose(HWND window, LPARAM param) {
    CloseRequest* request = reinterpret_cast<CloseRequest*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == request->process && IsWindowVisible(window)) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        ++request->asked;
    }
    return TRUE;
}

}  // namespace

bool EndProcess(uint32_t id, uint32_t ms, bool (*keepWaiting)()) {
    if (id == 0 || id == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, DWORD(id));
    if (process == nullptr) return false;
    // One that has ended already (a handle still open keeps it known) is
    // not running.
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        CloseHandle(process);
        return false;
    }
    bool ended = false;
    CloseRequest request = {DWORD(id), 0};
    EnumWindows(AskWindowToClose, reinterpret_cast<LPARAM>(&request));
    // A process with no window to ask is ended at once.
    for (uint32_t waited = 0; !ended && request.asked > 0 && waited < ms; waited += 50) {
        if (keepWaiting != nullptr && !keepWaiting()) {
            CloseHandle(process);
            return false;
        }
        ended = WaitForSingleObject(process, 50) == WAIT_OBJECT_0;
    }
    if (!ended && TerminateProcess(process, 1)) {
        ended = WaitForSingleObject(process, 2000) == WAIT_OBJECT_0;
    }
    CloseHandle(process);
    return ended;
}

bool EnableShutdownPrivilege() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_PRIVILEGES privileges;
    memset(&privileges, 0, sizeof privileges);
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    bool granted = GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return granted;
}

void RequestShutdown(uint32_t flags) { ExitWindowsEx(flags, 0); }

}  // namespace platform
