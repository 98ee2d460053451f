// ScriptArchive: reads the archive appended to a program file: finds its
// entries by name, unscrambles them, expands compressed ones, and extracts
// them into memory or into a file. (The generator whose sequence scrambles
// the fields, and which the Random command shares, is the format's:
// format/byte_scrambler.h.)
#pragma once

#include <stdint.h>

#include "format/byte_scrambler.h"
#include "platform/files.h"

// Result codes of the reader.
constexpr int kArchiveOk = 0;
constexpr int kArchiveCannotOpen = 1;
constexpr int kArchiveBadSignature = 3;
constexpr int kArchiveBadVersion = 4;
// The archive or the entry is malformed (docs/archive.md lists the cases).
constexpr int kArchiveDamaged = 5;
constexpr int kArchiveNoEntry = 6;
constexpr int kArchiveCannotCreate = 7;
// The blocks of an extraction could not be allocated.
constexpr int kArchiveNoMemory = 8;
// The destination file was created but could not be written completely.
constexpr int kArchiveWriteFailed = 9;

class ScriptArchive {
  public:
    ScriptArchive();
    ~ScriptArchive();
    ScriptArchive(const ScriptArchive&) = delete;
    ScriptArchive& operator=(const ScriptArchive&) = delete;

    // 0, or kArchiveCannotOpen, kArchiveBadSignature, kArchiveBadVersion,
    // kArchiveDamaged (header string too long or cut off).
    int Open(const char* path);
    // Finds entry `name` from the current position; `aux` (264 bytes, or
    // null) receives the entry's auxiliary string. 0 with the file on the
    // entry's compression flag, kArchiveNoEntry, or kArchiveDamaged.
    int FindEntry(const char* name, char* aux);
    // On success hands over a block of `*size` bytes allocated with malloc
    // (the caller frees it). One zero byte, not counted in `*size`, follows
    // the data, so an empty entry gives a 1-byte block and size 0. On
    // failure `*block` is null and `*size` 0.
    int ExtractToMemory(const char* name, uint8_t** block, uint32_t* size);
    // 0 when `destination` holds the entry; kArchiveCannotCreate,
    // kArchiveWriteFailed, or a code of the extraction.
    int ExtractToFile(const char* name, const char* destination);
    void Close();

    const char* HeaderString() const { return header_; }
    int32_t HeaderSum() const { return headerSum_; }

  private:
    bool ReadBytes(void* buffer, uint32_t size);
    bool ReadMasked(uint32_t mask, uint32_t* value);
    bool SeekTo(int64_t position);
    int ExtractEntry(const char* name, uint8_t** block, uint32_t* size);

    platform::File file_;
    uint32_t archiveStart_;
    int64_t firstEntry_;
    int64_t fileLength_;
    int64_t archiveEnd_;  // where the trailer starts: no field reaches beyond it
    int64_t position_;    // where the next read starts
    char header_[260];
    int32_t headerSum_;
    bool ready_;  // Open succeeded
};
