// ScriptArchive: the reader of the archive behind the program's image.
//
// The reader trusts nothing it reads. Every length is checked against the
// reader's fixed buffers or against the bytes left in the file before
// anything is read or allocated, and an entry whose fields disagree is
// refused with kArchiveDamaged (docs/archive.md lists the cases).
#include "package/script_archive.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "format/archive_format.h"
#include "format/byte_scrambler.h"
#include "format/signed_program.h"
#include "format/stream_decoder.h"
#include "platform/file_ops.h"
#include "platform/memory.h"

namespace {

inline uint32_t LoadLittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A block of `size` bytes plus a terminating zero byte; null when it cannot be had.
uint8_t* AllocateBlock(uint64_t size) {
    if (size >= uint64_t(SIZE_MAX)) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(platform::AllocateBlock(size_t(size) + 1));
    if (block != nullptr) block[size] = 0;
    return block;
}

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

// The locator's view of the open file: a seek and reads until all is there.
bool ReadFileAt(void* context, int64_t position, void* buffer, uint32_t size) {
    platform::File file = static_cast<platform::File>(context);
    if (!platform::FileSeek(file, position)) return false;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        int32_t got = platform::FileRead(file, to, int32_t(size));
        if (got <= 0) return false;
        to += got;
        size -= uint32_t(got);
    }
    return true;
}

}  // namespace

ScriptArchive::ScriptArchive()
    : file_(nullptr),
      archiveStart_(0),
      firstEntry_(0),
      fileLength_(0),
      archiveEnd_(0),
      position_(0),
      headerSum_(0),
      ready_(false) {
    header_[0] = '\0';
}

ScriptArchive::~ScriptArchive() { Close(); }

bool ScriptArchive::ReadBytes(void* buffer, uint32_t size) {
    if (size > archiveEnd_ - position_) return false;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    const uint32_t kChunk = 1u << 20;
    while (size > 0) {
        uint32_t part = size < kChunk ? size : kChunk;
        int32_t got = platform::FileRead(file_, to, int32_t(part));
        if (got <= 0) return false;
        position_ += got;
        to += got;
        size -= uint32_t(got);
    }
    return true;
}

bool ScriptArchive::ReadMasked(uint32_t mask, uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    *value = LoadLittleEndian32(bytes) ^ mask;
    return true;
}

bool ScriptArchive::SeekTo(int64_t position) {
    if (position < 0 || position > archiveEnd_) return false;
    if (!platform::FileSeek(file_, position)) return false;
    position_ = position;
    return true;
}

int ScriptArchive::Open(const char* path) {
    Close();
    if (path == nullptr) return kArchiveCannotOpen;
    file_ = platform::OpenFileForRead(path);
    if (file_ == nullptr) return kArchiveCannotOpen;
    fileLength_ = platform::FileLength(file_);
    archiveEnd_ = fileLength_;
    position_ = 0;

    // The trailer ends the file, or in a signed file stands in front of the
    // certificate table; then the signature at the archive start it names.
    // The archive lies in front of the trailer.
    ProgramFileView view = {ReadFileAt, file_, fileLength_};
    int64_t trailerEnd = 0;
    if (fileLength_ < 0 || !FindTrailerEnd(view, &trailerEnd)) return kArchiveBadSignature;
    archiveEnd_ = trailerEnd;
    uint8_t trailer[4];
    if (trailerEnd < 4 || !SeekTo(trailerEnd - 4) || !ReadBytes(trailer, 4)) {
        return kArchiveBadSignature;
    }
    archiveStart_ = LoadLittleEndian32(trailer);
    archiveEnd_ = trailerEnd - 4;
    uint8_t signature[16];
    if (!SeekTo(archiveStart_) || !ReadBytes(signature, 16) ||
        memcmp(signature, archive::kSignature, 16) != 0) {
        return kArchiveBadSignature;
    }
    uint8_t version = 0;
    if (!ReadBytes(&version, 1) || version != archive::kVersion) return kArchiveBadVersion;

    uint32_t headerLength = 0;
    if (!ReadMasked(archive::kHeaderLengthMask, &headerLength) ||
        headerLength > archive::kMaxHeaderLength || !ReadBytes(header_, headerLength)) {
        header_[0] = '\0';
        return kArchiveDamaged;
    }
    ByteScrambler(reinterpret_cast<uint8_t*>(header_), headerLength,
                  headerLength + archive::kHeaderConstant);
    header_[headerLength] = '\0';
    int32_t sum = 0;
    for (uint32_t i = 0; i < headerLength; ++i)
        sum += int32_t(static_cast<int8_t>(header_[i]));
    headerSum_ = sum;

    firstEntry_ = position_;
    ready_ = true;
    return kArchiveOk;
}

int ScriptArchive::FindEntry(const char* name, char* aux) {
    if (!ready_) return kArchiveCannotOpen;
    char auxDiscarded[archive::kMaxAuxLength + 1];
    if (aux == nullptr) aux = auxDiscarded;
    aux[0] = '\0';
    if (name == nullptr) return kArchiveNoEntry;
    size_t nameLength = strlen(name);
    for (;;) {
        // The end of the entries: anything but the tag. What follows the
        // last entry (the trailer, or the end of the file) is taken as one
        // more tag and unscrambled like one, so a lookup that finds nothing
        // leaves the generator where every reader of the format leaves it.
        // Its bytes are not read: no tag of the archive reaches into them.
        uint8_t tag[4] = {0, 0, 0, 0};
        bool inside = ReadBytes(tag, 4);
        ByteScrambler(tag, 4, archive::kTagSeed);
        if (!inside || memcmp(tag, archive::kEntryTag, 4) != 0) return kArchiveNoEntry;

        uint32_t entryNameLength = 0;
        char entryName[archive::kMaxNameLength + 1];
        if (!ReadMasked(archive::kNameLengthMask, &entryNameLength) ||
            entryNameLength > archive::kMaxNameLength || !ReadBytes(entryName, entryNameLength)) {
            return kArchiveDamaged;
        }
        ByteScrambler(reinterpret_cast<uint8_t*>(entryName), entryNameLength,
                      entryNameLength + archive::kNameConstant);
        entryName[entryNameLength] = '\0';

        uint32_t auxLength = 0;
        if (!ReadMasked(archive::kAuxLengthMask, &auxLength) ||
            auxLength > archive::kMaxAuxLength || !ReadBytes(aux, auxLength)) {
            aux[0] = '\0';
            return kArchiveDamaged;
        }
        ByteScrambler(reinterpret_cast<uint8_t*>(aux), auxLength,
                      auxLength + archive::kAuxConstant);
        aux[auxLength] = '\0';

        // Byte for byte, the length included: a stored name with a zero
        // byte inside never equals a requested name.
        if (entryNameLength == nameLength && memcmp(entryName, name, nameLength) == 0) {
            return kArchiveOk;
        }

        // Skip the flag, S, U and the data.
        uint8_t fields[9];
        if (!ReadBytes(fields, 9)) return kArchiveDamaged;
        uint32_t storedSize = LoadLittleEndian32(fields + 1) ^ archive::kSizeMask;
        if (!SeekTo(position_ + storedSize)) return kArchiveDamaged;
    }
}

int ScriptArchive::ExtractEntry(const char* name, uint8_t** block, uint32_t* size) {
    *block = nullptr;
    *size = 0;
    if (!ready_) return kArchiveCannotOpen;
    if (!SeekTo(firstEntry_)) return kArchiveDamaged;
    int found = FindEntry(name, nullptr);
    if (found != kArchiveOk) return found;

    uint8_t fields[9];
    if (!ReadBytes(fields, 9)) return kArchiveDamaged;
    bool compressed = fields[0] == archive::kFlagCompressed;
    uint32_t storedSize = LoadLittleEndian32(fields + 1) ^ archive::kSizeMask;
    uint32_t fullSize = LoadLittleEndian32(fields + 5) ^ archive::kSizeMask;

    // The sizes are checked before anything is allocated: the data must lie
    // inside the archive, and the full size must be what the data can give.
    if (storedSize > archiveEnd_ - position_) return kArchiveDamaged;
    if (compressed) {
        // Every token bit gives at most one byte (18 bytes per 18-bit match).
        if (storedSize < archive::kStreamHeaderSize) return kArchiveDamaged;
        uint64_t tokenBits = uint64_t(storedSize - archive::kStreamHeaderSize) * 8;
        if (fullSize > tokenBits) return kArchiveDamaged;
    } else if (fullSize != storedSize) {
        return kArchiveDamaged;
    }

    uint8_t* data = AllocateBlock(storedSize);
    if (data == nullptr) return kArchiveNoMemory;
    if (!ReadBytes(data, storedSize)) {
        free(data);
        return kArchiveDamaged;
    }
    ByteScrambler(data, storedSize, uint32_t(headerSum_) + archive::kDataConstant);
    if (!compressed) {
        *block = data;
        *size = storedSize;
        return kArchiveOk;
    }

    uint8_t* output = AllocateBlock(fullSize);
    if (output == nullptr) {
        free(data);
        return kArchiveNoMemory;
    }
    int decoded = StreamDecoder(data, storedSize, output, fullSize);
    free(data);
    if (decoded != kDecodeOk) {
        free(output);
        return kArchiveDamaged;
    }
    *block = output;
    *size = fullSize;
    return kArchiveOk;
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
    if (file_ != nullptr) platform::FileClose(file_);
    file_ = nullptr;
    ready_ = false;
}
