// ScriptArchive: reads the archive appended to the program's own file
// through the platform: finds its entries by name, unscrambles them, expands
// compressed ones, and extracts them into memory or into a file. The
// parsing is the format's archive reader (format/archive_reader.h), which
// also holds the result codes. (The generator whose sequence scrambles
// the fields, and which the Random command shares, is the format's:
// format/byte_scrambler.h.)
#pragma once

#include <stdint.h>

#include "format/archive_reader.h"
#include "format/byte_scrambler.h"
#include "platform/files.h"

static_assert(archive::kMaxAuxLength + 1 == 264, "FindEntry's aux buffer");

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
    // null) receives the entry's auxiliary string. 0 with the reader on the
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

    const char* HeaderString() const { return reader_.header; }
    int32_t HeaderSum() const { return reader_.headerSum; }

  private:
    platform::File file_;
    ArchiveReader reader_;
    bool ready_;  // Open succeeded
};
