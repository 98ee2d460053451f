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
constexpr int kArchiveDamaged = 5;  // see docs/archive.md
constexpr int kArchiveNoEntry = 6;
constexpr int kArchiveCannotCreate = 7;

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

    int Open(const char* path);
    // Finds entry `name` from the current position; `aux` receives the
    // entry's auxiliary string (264 bytes).
    int FindEntry(const char* name, char* aux);
    // On success hands over a block of `*size` bytes allocated with malloc
    // (the caller frees it; an empty entry gives a 1-byte block and size 0).
    int ExtractToMemory(const char* name, uint8_t** block, uint32_t* size);
    int ExtractToFile(const char* name, const char* destination);
    void Close();

private:
    platform::File file_;
    uint32_t archiveStart_;
    uint32_t firstEntry_;
    int64_t fileLength_;
    char header_[260];
    int32_t headerSum_;
};
