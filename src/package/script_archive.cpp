// ScriptArchive: the reader of the archive behind the program's image. The
// format's archive reader does the parsing; this file gives it the program
// file, read through the platform, and writes extracted entries out.
#include "package/script_archive.h"

#include <stdint.h>
#include <stdlib.h>

#include "format/archive_reader.h"
#include "platform/file_ops.h"
#include "platform/memory.h"

namespace {

// Writes a block of any size through the platform's 32-bit write calls.
bool WriteAll(platform::File file, const uint8_t* data, uint32_t size) {
    const uint32_t kChunk = 1u << 20;
    while (size > 0) {
        uint32_t part = size < kChunk ? size : kChunk;
        if (!platform::FileWrite(file, data, int32_t(part))) return false;
        data += part;
        size -= part;
    }
    return true;
}

// The reader's view of the open file: a seek and reads until all is there.
bool ReadFileAt(void* context, int64_t position, void* buffer, uint32_t size) {
    platform::File file = static_cast<platform::File>(context);
    if (!platform::FileSeek(file, position)) return false;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    const uint32_t kChunk = 1u << 20;
    while (size > 0) {
        uint32_t part = size < kChunk ? size : kChunk;
        int32_t got = platform::FileRead(file, to, int32_t(part));
        if (got <= 0) return false;
        to += got;
        size -= uint32_t(got);
    }
    return true;
}

}  // namespace

// The reader's places in the file are set when a file is opened.
ScriptArchive::ScriptArchive() : file_(nullptr), ready_(false) {
    reader_.source = {ReadFileAt, nullptr, 0};
    reader_.allocate = platform::AllocateBlock;
    reader_.header[0] = '\0';
    reader_.headerSum = 0;
}

ScriptArchive::~ScriptArchive() { Close(); }

int ScriptArchive::Open(const char* path) {
    Close();
    if (path == nullptr) return kArchiveCannotOpen;
    file_ = platform::OpenFileForRead(path);
    if (file_ == nullptr) return kArchiveCannotOpen;
    reader_.source.context = file_;
    reader_.source.length = platform::FileLength(file_);
    int opened = OpenArchive(&reader_);
    ready_ = opened == kArchiveOk;
    return opened;
}

int ScriptArchive::FindEntry(const char* name, char* aux) {
    if (!ready_) return kArchiveCannotOpen;
    return FindArchiveEntry(&reader_, name, aux);
}

int ScriptArchive::ExtractToMemory(const char* name, uint8_t** block, uint32_t* size) {
    if (ready_) return ExtractArchiveEntry(&reader_, name, block, size);
    *block = nullptr;
    *size = 0;
    return kArchiveCannotOpen;
}

int ScriptArchive::ExtractToFile(const char* name, const char* destination) {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    int result = ExtractToMemory(name, &block, &size);
    if (result != kArchiveOk) return result;
    // The destination is created only once the entry has been extracted, so
    // a damaged entry leaves an existing file as it was.
    bool existed = false;
    if (destination != nullptr) {
        platform::File before = platform::OpenFileForRead(destination);
        existed = before != nullptr;
        if (existed) platform::FileClose(before);
    }
    platform::File out =
        destination == nullptr ? nullptr : platform::CreateFileForWrite(destination);
    if (out == nullptr) {
        free(block);
        return kArchiveCannotCreate;
    }
    bool written = WriteAll(out, block, size);
    bool closed = platform::FileClose(out);
    free(block);
    if (written && closed) return kArchiveOk;
    // A new file cut short is worse than none: whoever reads it would take
    // it for the whole file. What was there before (a file, a device) is
    // never deleted.
    if (!existed) platform::DeleteFileAt(destination);
    return kArchiveWriteFailed;
}

void ScriptArchive::Close() {
    if (file_ != nullptr) platform::FileClose(file_);
    file_ = nullptr;
    ready_ = false;
}
