// Files on Windows, through the kernel's own calls (no C run-time buffering;
// the callers read and write in blocks). Only calls that every 32-bit
// Windows has: GetFileSize and SetFilePointer rather than their Ex forms.
#include <windows.h>

#include "platform/files.h"

namespace platform {

static HANDLE H(File file) { return reinterpret_cast<HANDLE>(file); }

static File FromHandle(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? nullptr : reinterpret_cast<File>(handle);
}

File OpenFileForRead(const char* path) {
    return FromHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

File CreateFileForWrite(const char* path) {
    return FromHandle(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Append-only access makes the system put every write at the end of the
// file as it is at that moment, so two programs appending to one log at
// once never overwrite each other's lines; sharing reading and writing lets
// a log be appended to while a viewer or a second script holds it open.
// The 95 family knows no append-only access: there the file is opened for
// writing and the position set to its end.
File OpenFileForAppend(const char* path) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE handle = CreateFileA(path, FILE_APPEND_DATA | SYNCHRONIZE, share, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || (GetVersion() & 0x80000000u) == 0) {
        return FromHandle(handle);
    }
    handle = CreateFileA(path, GENERIC_WRITE, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    LONG high = 0;
    SetLastError(NO_ERROR);
    if (SetFilePointer(handle, 0, &high, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        CloseHandle(handle);
        return nullptr;
    }
    return reinterpret_cast<File>(handle);
}

int64_t FileLength(File file) {
    if (file == nullptr) return -1;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(H(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return int64_t((uint64_t(high) << 32) | low);
}

bool FileSeek(File file, int64_t position) {
    if (file == nullptr || position < 0) return false;
    LONG high = LONG(position >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(H(file), LONG(uint32_t(position)), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

int32_t FileRead(File file, void* buffer, int32_t size) {
    if (file == nullptr || size <= 0) return 0;
    DWORD got = 0;
    if (!ReadFile(H(file), buffer, DWORD(size), &got, nullptr)) return 0;
    return int32_t(got);
}

bool FileWrite(File file, const void* data, int32_t size) {
    if (file == nullptr || size < 0) return false;
    if (size == 0) return true;
    DWORD written = 0;
    return WriteFile(H(file), data, DWORD(size), &written, nullptr) && written == DWORD(size);
}

bool FileClose(File file) { return file != nullptr && CloseHandle(H(file)) != 0; }

namespace {

// The file index through the kernel's own query: GetFileInformationByHandle
// also asks for the volume's serial number, which costs Wine about 0.6 ms a
// call, four times the whole open of a file. The full path, which the
// caller compares too, stands for the volume.
using QueryInformationFile = LONG(WINAPI*)(HANDLE file, void* status, void* out, ULONG size,
                                           int infoClass);
constexpr int kFileInternalInformation = 6;

QueryInformationFile FindQuery() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    FARPROC proc = ntdll != nullptr ? GetProcAddress(ntdll, "NtQueryInformationFile") : nullptr;
    return reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(proc));
}

bool ReadFileIndex(HANDLE file, uint64_t* index) {
    static const QueryInformationFile query = FindQuery();
    if (query == nullptr) return false;
    struct {
        void* status;
        ULONG_PTR information;
    } io = {};
    LARGE_INTEGER id;
    if (query(file, &io, &id, sizeof id, kFileInternalInformation) != 0) return false;
    *index = uint64_t(id.QuadPart);
    return true;
}

}  // namespace

bool ReadFileStamp(File file, FileStamp* stamp) {
    if (file == nullptr) return false;
    FILETIME written;
    int64_t size = FileLength(file);
    if (size < 0 || !GetFileTime(H(file), nullptr, nullptr, &written)) return false;
    stamp->size = size;
    stamp->writeTime = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    if (ReadFileIndex(H(file), &stamp->index)) {
        stamp->volume = 0;
        return true;
    }
    // The 95 family has no such query: the whole record.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(H(file), &info)) return false;
    stamp->volume = info.dwVolumeSerialNumber;
    stamp->index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

int GetProgramPath(char* out, int size) {
    if (size <= 0) return 0;
    DWORD length = GetModuleFileNameA(nullptr, out, DWORD(size));
    // A path that did not fit comes back cut (and, on older systems, without
    // a terminator): it cannot be used.
    if (length == 0 || length >= DWORD(size)) {
        out[0] = '\0';
        return 0;
    }
    out[length] = '\0';
    return int(length);
}

}  // namespace platform
