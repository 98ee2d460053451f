// The archive reader: parses the archive behind a program file over any
// byte source (the runtime's own file, a file held in memory). It locates
// the trailer, in front of the certificate table of a signed file, checks
// the signature and the version, and reads the scrambled header, tags,
// entry fields and data, every field checked against the archive's end.
// Both the runtime's ScriptArchive and the compiler's listing read through
// it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "format/archive_format.h"
#include "format/byte_scrambler.h"
#include "format/signed_program.h"

// Result codes of the archive readers.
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

// Where extracted entries are put: a block of `size` bytes that the caller
// frees with free(), or null.
using AllocateFunction = void* (*)(size_t size);

struct ArchiveReader {
    ProgramFileView source;  // the whole program file
    AllocateFunction allocate;
    uint32_t start;      // the archive's offset in the file
    int64_t end;         // where the trailer starts: no field reaches beyond it
    int64_t position;    // where the next read starts
    int64_t firstEntry;  // behind the header string
    char header[archive::kMaxHeaderLength + 1];
    int32_t headerSum;  // the header's bytes as signed values, summed
};

// The reader over `source`, allocating with `allocate`, before any archive
// is found in it.
ArchiveReader MakeArchiveReader(const ProgramFileView& source, AllocateFunction allocate);

// What BeginArchive finds.
enum class ArchiveStart {
    kFound,
    kForgedDirectory,  // the security directory names a table beyond the file's end
    kTooShort,         // no room for a trailer (or a length below 0: none known)
    kNoSignature,      // no archive signature where the trailer points
    kBadVersion,       // a version other than archive::kVersion, or none
};

// Locates the archive: the trailer, the signature it points to and the
// version byte behind it (`*version`, 0 when the file ends first). On
// kFound the position is behind the version byte.
ArchiveStart BeginArchive(ArchiveReader* reader, uint8_t* version);

// Opens the archive as the runtime does: BeginArchive, then the header
// string (at most archive::kMaxHeaderLength bytes) and its sum; the
// position is then on the first entry. kArchiveOk, kArchiveBadSignature,
// kArchiveBadVersion or kArchiveDamaged (the header is then ""). The header
// and its sum are left as they were unless the header is reached.
int OpenArchive(ArchiveReader* reader);

// Finds entry `name` from the current position of a reader that
// OpenArchive has opened; `aux` (room for archive::kMaxAuxLength + 1 bytes,
// or null) receives the entry's auxiliary string. kArchiveOk with the
// position on the entry's compression flag, kArchiveNoEntry, or
// kArchiveDamaged. A lookup that finds nothing leaves the generator where
// the format's reader always leaves it.
int FindArchiveEntry(ArchiveReader* reader, const char* name, char* aux);

// Finds entry `name` from the first entry and extracts it: a block of
// `*size` bytes from the reader's allocator followed by one zero byte not
// counted in `*size`. On failure `*block` is null and `*size` 0; the codes
// are those of FindArchiveEntry, and kArchiveDamaged or kArchiveNoMemory.
int ExtractArchiveEntry(ArchiveReader* reader, const char* name, uint8_t** block, uint32_t* size);

// ---- The steps of a walk over the archive ----

// The bytes between the position and the archive's end.
inline int64_t ArchiveBytesLeft(const ArchiveReader* reader) {
    return reader->end - reader->position;
}
// Moves the position; false, moving nothing, outside 0 to the archive's end.
inline bool SeekArchive(ArchiveReader* reader, int64_t position) {
    if (position < 0 || position > reader->end) return false;
    reader->position = position;
    return true;
}
// Reads `size` bytes at the position and moves past them; false, reading
// nothing, when they would pass the archive's end or cannot be read.
bool ReadArchiveBytes(ArchiveReader* reader, void* buffer, uint32_t size);
// The 32-bit little-endian value of four bytes.
inline uint32_t ArchiveWord(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// A 32-bit little-endian field, unmasked with `mask`.
inline bool ReadMaskedWord(ArchiveReader* reader, uint32_t mask, uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadArchiveBytes(reader, bytes, 4)) return false;
    *value = ArchiveWord(bytes) ^ mask;
    return true;
}
// `size` bytes, unscrambled with `seed` once they have been read.
inline bool ReadScrambled(ArchiveReader* reader, void* buffer, uint32_t size, uint32_t seed) {
    if (!ReadArchiveBytes(reader, buffer, size)) return false;
    ByteScrambler(static_cast<uint8_t*>(buffer), size, seed);
    return true;
}
// A masked length and the scrambled string behind it, into `buffer` (room
// for `maxLength` + 1 bytes), terminated. False for a longer string or one
// cut off.
bool ReadArchiveString(ArchiveReader* reader, uint32_t mask, uint32_t constant, char* buffer,
                       uint32_t maxLength, uint32_t* length);
// Whether the next four bytes are an entry's tag; the position moves past
// them when they lie inside the archive. Whatever follows the last entry is
// unscrambled like a tag (as zeros when it lies beyond the archive's end:
// no tag reaches into bytes that are not read).
inline bool ReadEntryTag(ArchiveReader* reader) {
    uint8_t tag[4] = {0, 0, 0, 0};
    bool inside = ReadArchiveBytes(reader, tag, 4);
    ByteScrambler(tag, 4, archive::kTagSeed);
    return inside && memcmp(tag, archive::kEntryTag, 4) == 0;
}

// The fields between an entry's strings and its data.
struct EntryFields {
    bool compressed;
    uint32_t storedSize;  // the bytes of data that follow
    uint32_t fullSize;    // the bytes they expand to
};
bool ReadEntryFields(ArchiveReader* reader, EntryFields* fields);
