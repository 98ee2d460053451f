// Started programs and the shutdown request on Windows.
#include <string.h>
#include <windows.h>

#include "platform/process.h"

namespace platform {

Process StartProgram(char* commandLine, const char* workingDir, int showCode) {
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    static_assert(sizeof startup == (sizeof(void*) == 4 ? 68 : 104),
                  "68 bytes in the 32-bit build, 104 in the 64-bit one");
    startup.cb = sizeof startup;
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
