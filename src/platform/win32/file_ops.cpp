// File operations on Windows: the kernel's file search and file calls, and
// the common dialog library's open-file dialog.
#include <windows.h>

// After windows.h, which it needs.
#include <commdlg.h>
#include <string.h>

#include "platform/file_ops.h"

namespace platform {

namespace {

// Wraps the kernel's file calls so that callers get plain bools, and a search handle that is null
// on failure. A search runs in order: StartFileSearch gives the first match along with the handle,
// NextFoundFile gives a later one per call until it returns false, and EndFileSearch releases the
// handle. Both finders fill the caller's record through TakeFound, which cuts a name that would
// not fit. The open-file dialog shares no state with the search.
void TakeFound(const WIN32_FIND_DATAA& data, FoundFile* found) {
    lstrcpynA(found->name, data.cFileName, kMaxPathSize);
    found->isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

FileSearch StartFileSearch(const char* pattern, FoundFile* found) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    // The kernel's failure value is all ones, not null; turning it into null here is what lets
    // NextFoundFile and EndFileSearch test for null.
    if (search == INVALID_HANDLE_VALUE) return nullptr;
    TakeFound(data, found);
    return reinterpret_cast<FileSearch>(search);
}

bool NextFoundFile(FileSearch search, FoundFile* found) {
    if (search == nullptr) return false;
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(reinterpret_cast<HANDLE>(search), &data)) return false;
    TakeFound(data, found);
    return true;
}

void EndFileSearch(FileSearch search) {
    if (search != nullptr) FindClose(reinterpret_cast<HANDLE>(search));
}

bool DeleteFileAt(const char* path) { return DeleteFileA(path) != 0; }

bool CreateDirectoryAt(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool RemoveEmptyDirectory(const char* path) { return RemoveDirectoryA(path) != 0; }

bool CopyFileTo(const char* from, const char* to) { return CopyFileA(from, to, FALSE) != 0; }

bool IsLeadByte(char c) { return IsDBCSLeadByte(BYTE(c)) != 0; }

bool ChooseFileToOpen(Window owner, const char* title, const char* filter, const char* initialDir,
                      uint32_t flags, char* out, int outSize) {
    if (outSize <= 0) return false;
    // The dialog reads this buffer as the file name to start with, so it must be a terminated
    // string before the call.
    out[0] = '\0';
    OPENFILENAMEA record;
    memset(&record, 0, sizeof record);
    // The record of the oldest dialog version, which every system accepts.
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = reinterpret_cast<HWND>(owner);
    record.lpstrFilter = filter;
    record.nFilterIndex = 1;
    record.lpstrFile = out;
    record.nMaxFile = DWORD(outSize);
    record.lpstrInitialDir = initialDir;
    record.lpstrTitle = title;
    record.Flags = flags;
    if (!GetOpenFileNameA(&record)) {
        // A cancelled dialog and a failed one both end here.
        out[0] = '\0';
        return false;
    }
    out[outSize - 1] = '\0';
    return true;
}

}  // namespace platform
