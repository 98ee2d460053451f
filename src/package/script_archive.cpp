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

void* AllocateEntryBlock(size_t size) { return platform::AllocateBlock(size); }

}  // namespace

// The reader's view of the open file: a seek unless the file stands at
// `position` already, then reads until all is there.
bool ScriptArchive::ReadFileAt(void* context, int64_t position, void* buffer, uint32_t size) {
    OpenFile* open = static_cast<OpenFile*>(context);
    if (open->position != position) {
        open->position = -1;
        if (!platform::FileSeek(open->file, position)) return false;
        open->position = position;
    }
    uint8_t* to = static_cast<uint8_t*>(buffer);
    const uint32_t kChunk = 1u << 20;
    while (size > 0) {
        uint32_t part = size < kChunk ? size : kChunk;
        int32_t got = platform::FileRead(open->file, to, int32_t(part));
        if (got <= 0) {
            open->position = -1;
            return false;
        }
        open->position += got;
        to += got;
        size -= uint32_t(got);
    }
    return true;
}

ScriptArchive::ScriptArchive()
    : file_{nullptr, -1},
      reader_(MakeArchiveReader({ReadFileAt, &file_, 0}, AllocateEntryBlock)),
      ready_(false) {}

ScriptArchive::~ScriptArchive() { Close(); }

int ScriptArchive::Open(const char* path) {
    Close();
    if (path == nullptr) return kArchiveCannotOpen;
    file_.file = platform::OpenFileForRead(path);
    if (file_.file == nullptr) return kArchiveCannotOpen;
    file_.position = 0;
    reader_.source.length = platform::FileLength(file_.file);
    int opened = OpenArchive(&reader_);
    ready_ = opened == kArchiveOk;
    return opened;
}

int ScriptArchive::FindEntry(const char* name, char* aux) {
    if (!ready_) return kArchiveCannotOpen;
    return FindArchiveEntry(&reader_, name, aux);
}

int ScriptArchive::ExtractEntry(const char* name, uint8_t** block, uint32_t* size) {
    *block = nullptr;
    *size = 0;
    if (!ready_) return kArchiveCannotOpen;
    return ExtractArchiveEntry(&reader_, name, block, size);
}

int ScriptArchive::ExtractToMemory(const char* name, uint8_t** block, uint32_t* size) {
    return ExtractEntry(name, block, size);
}

int ScriptArchive::ExtractToFile(const char* name, const char* destination) {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    int result = ExtractEntry(name, &block, &size);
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
    if (file_.file != nullptr) platform::FileClose(file_.file);
    file_.file = nullptr;
    file_.position = -1;
    ready_ = false;
}
