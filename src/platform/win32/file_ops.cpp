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

MoveResult MoveFileTo(const char* from, const char* to, bool replace) {
    DWORD attributes = GetFileAttributesA(from);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return MoveResult::Failed;
    }
    DWORD target = GetFileAttributesA(to);
    if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return MoveResult::Failed;
    }
    // Without MOVEFILE_COPY_ALLOWED the system moves only within a volume;
    // the caller's copy keeps the source until the copy is known good.
    if (MoveFileExA(from, to, replace ? MOVEFILE_REPLACE_EXISTING : 0)) return MoveResult::Moved;
    return GetLastError() == ERROR_NOT_SAME_DEVICE ? MoveResult::OtherVolume : MoveResult::Failed;
}

int64_t FileSizeAt(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
    return int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool GetFileAttributesAt(const char* path, uint32_t* attributes) {
    DWORD found = GetFileAttributesA(path);
    if (found == INVALID_FILE_ATTRIBUTES) return false;
    *attributes = found;
    return true;
}

namespace {

// Opens a file or directory to read or write its time stamps.
HANDLE OpenForTimes(const char* path, DWORD access) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool GetFileTimeAt(const char* path, FileTimeKind kind, FileDateTime* out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    const FILETIME& stamp = kind == FileTimeKind::Created    ? data.ftCreationTime
                            : kind == FileTimeKind::Accessed ? data.ftLastAccessTime
                                                             : data.ftLastWriteTime;
    FILETIME local;
    SYSTEMTIME parts;
    if (!FileTimeToLocalFileTime(&stamp, &local) || !FileTimeToSystemTime(&local, &parts)) {
        return false;
    }
    *out = {parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
    return true;
}

bool SetFileTimeAt(const char* path, FileTimeKind kind, const FileDateTime& time) {
    SYSTEMTIME parts;
    memset(&parts, 0, sizeof parts);
    parts.wYear = WORD(time.year);
    parts.wMonth = WORD(time.month);
    parts.wDay = WORD(time.day);
    parts.wHour = WORD(time.hour);
    parts.wMinute = WORD(time.minute);
    parts.wSecond = WORD(time.second);
    FILETIME local, stamp;
    if (!SystemTimeToFileTime(&parts, &local) || !LocalFileTimeToFileTime(&local, &stamp)) {
        return false;
    }
    HANDLE file = OpenForTimes(path, FILE_WRITE_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) return false;
    BOOL set = SetFileTime(file, kind == FileTimeKind::Created ? &stamp : nullptr,
                           kind == FileTimeKind::Accessed ? &stamp : nullptr,
                           kind == FileTimeKind::Modified ? &stamp : nullptr);
    CloseHandle(file);
    return set != 0;
}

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
