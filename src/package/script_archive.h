// ScriptArchive: reads the archive appended to a program file: finds its
// entries by name, unscrambles them, expands compressed ones, and extracts
// them into memory or into a file. Also the process-wide random generator
// that the scrambler, start-up seeding and the Random command share.
#pragma once

#include <stdint.h>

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

// The process-wide generator: a 32-bit linear congruential generator.
void SeedGenerator(uint32_t seed);
// The next value, 0 to 0x7FFF.
int32_t NextRandom();
// Scrambles (and, being its own inverse, unscrambles) `size` bytes with `seed`.
void ByteScrambler(uint8_t* data, uint32_t size, uint32_t seed);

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
