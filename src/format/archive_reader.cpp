// The archive reader. It trusts nothing it reads: every length is checked
// against the reader's fixed buffers or against the bytes left in the
// archive before anything is read or allocated, and an entry whose fields
// disagree is refused with kArchiveDamaged (docs/archive.md lists the
// cases).
#include "format/archive_reader.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "format/byte_scrambler.h"
#include "format/stream_decoder.h"

namespace {

// A block of `size` bytes plus a terminating zero byte; null when it cannot be had.
uint8_t* AllocateBlock(const ArchiveReader* reader, uint64_t size) {
    if (size >= uint64_t(SIZE_MAX)) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(reader->allocate(size_t(size) + 1));
    if (block != nullptr) block[size] = 0;
    return block;
}

}  // namespace

ArchiveReader MakeArchiveReader(const ProgramFileView& source, AllocateFunction allocate) {
    ArchiveReader reader;
    reader.source = source;
    reader.allocate = allocate;
    reader.start = 0;
    reader.end = 0;
    reader.position = 0;
    reader.firstEntry = 0;
    reader.header[0] = '\0';
    reader.headerSum = 0;
    return reader;
}

bool ReadArchiveBytes(ArchiveReader* reader, void* buffer, uint32_t size) {
    if (size > ArchiveBytesLeft(reader)) return false;
    if (!reader->source.readAt(reader->source.context, reader->position, buffer, size)) {
        return false;
    }
    reader->position += size;
    return true;
}

bool ReadArchiveString(ArchiveReader* reader, uint32_t mask, uint32_t constant, char* buffer,
                       uint32_t maxLength, uint32_t* length) {
    uint32_t stored = 0;
    if (!ReadMaskedWord(reader, mask, &stored) || stored > maxLength ||
        !ReadScrambled(reader, buffer, stored, stored + constant)) {
        return false;
    }
    buffer[stored] = '\0';
    *length = stored;
    return true;
}

bool ReadEntryFields(ArchiveReader* reader, EntryFields* fields) {
    uint8_t bytes[9];
    if (!ReadArchiveBytes(reader, bytes, 9)) return false;
    fields->compressed = bytes[0] == archive::kFlagCompressed;
    fields->storedSize = ArchiveWord(bytes + 1) ^ archive::kSizeMask;
    fields->fullSize = ArchiveWord(bytes + 5) ^ archive::kSizeMask;
    return true;
}

namespace {

// Reads the trailer that ends at `trailerEnd`, the signature at the start it
// names and the version byte behind it.
ArchiveStart BeginArchiveAt(ArchiveReader* reader, int64_t trailerEnd, uint8_t* version) {
    *version = 0;
    reader->end = trailerEnd;
    uint8_t trailer[4];
    if (trailerEnd < 4 || !SeekArchive(reader, trailerEnd - 4) ||
        !ReadArchiveBytes(reader, trailer, 4)) {
        return ArchiveStart::kTooShort;
    }
    reader->start = ArchiveWord(trailer);
    reader->end = trailerEnd - 4;
    uint8_t signature[16];
    if (!SeekArchive(reader, reader->start) || !ReadArchiveBytes(reader, signature, 16) ||
        memcmp(signature, archive::kSignature, 16) != 0) {
        return ArchiveStart::kNoSignature;
    }
    if (!ReadArchiveBytes(reader, version, 1) || *version != archive::kVersion) {
        return ArchiveStart::kBadVersion;
    }
    return ArchiveStart::kFound;
}

void* NoBlocks(size_t) { return nullptr; }

// Whether a whole archive ends with the trailer that ends at `trailerEnd`:
// it starts at or behind `imageEnd`, every string and entry passes the
// checks a read would make, and the last entry's data ends at the trailer
// (or at the 4-byte end mark in front of it).
bool IsWholeArchive(const ProgramFileView& file, int64_t trailerEnd, int64_t imageEnd) {
    ArchiveReader reader = MakeArchiveReader(file, NoBlocks);
    uint8_t version = 0;
    if (BeginArchiveAt(&reader, trailerEnd, &version) != ArchiveStart::kFound ||
        reader.start < imageEnd) {
        return false;
    }
    uint32_t headerLength = 0;
    if (!ReadArchiveString(&reader, archive::kHeaderLengthMask, archive::kHeaderConstant,
                           reader.header, archive::kMaxHeaderLength, &headerLength)) {
        return false;
    }
    int32_t headerSum = 0;
    for (uint32_t i = 0; i < headerLength; ++i)
        headerSum += int32_t(static_cast<int8_t>(reader.header[i]));
    for (;;) {
        int64_t left = ArchiveBytesLeft(&reader);
        if (left == 0) return true;
        if (!ReadEntryTag(&reader)) return left == 4;
        char text[archive::kMaxNameLength + 1];
        uint32_t length = 0;
        EntryFields fields;
        if (!ReadArchiveString(&reader, archive::kNameLengthMask, archive::kNameConstant, text,
                               archive::kMaxNameLength, &length) ||
            !ReadArchiveString(&reader, archive::kAuxLengthMask, archive::kAuxConstant, text,
                               archive::kMaxAuxLength, &length) ||
            !ReadEntryFields(&reader, &fields) || fields.storedSize > ArchiveBytesLeft(&reader)) {
            return false;
        }
        int64_t dataEnd = reader.position + fields.storedSize;
        if (fields.compressed) {
            uint8_t magic[4];
            if (fields.storedSize < archive::kStreamHeaderSize ||
                fields.fullSize > uint64_t(fields.storedSize - archive::kStreamHeaderSize) * 8 ||
                !ReadScrambled(&reader, magic, 4, uint32_t(headerSum) + archive::kDataConstant) ||
                memcmp(magic, archive::kStreamMagic, 4) != 0) {
                return false;
            }
        } else if (fields.fullSize != fields.storedSize) {
            return false;
        }
        SeekArchive(&reader, dataEnd);
    }
}

// The trailer's end in a file whose trailer is not its last 4 bytes: in
// front of `searchEnd` (the certificate table, or the end of a file whose
// signature was removed) lie 0 to 7 zero bytes of padding, recorded
// nowhere. Each length from 0 to 7 is tried; exactly one may give a whole
// archive behind the image. -1 when none or several do.
int64_t FindPaddedTrailerEnd(const ProgramFileView& file, int64_t searchEnd) {
    int64_t imageEnd = FindImageEnd(file);
    if (imageEnd < 0) return -1;
    int64_t found = -1;
    uint32_t candidates = 0;
    for (uint32_t padding = 0; padding <= 7; ++padding) {
        int64_t end = searchEnd - padding;
        if (end < 4) break;
        if (padding > 0) {
            uint8_t byte = 0xFF;
            if (!file.readAt(file.context, end, &byte, 1) || byte != 0) break;
        }
        if (!IsWholeArchive(file, end, imageEnd)) continue;
        found = end;
        ++candidates;
    }
    return candidates == 1 ? found : -1;
}

bool EndsInZero(const ProgramFileView& file) {
    uint8_t last = 0xFF;
    return file.length > 0 && file.readAt(file.context, file.length - 1, &last, 1) && last == 0;
}

}  // namespace

ArchiveStart BeginArchive(ArchiveReader* reader, uint8_t* version) {
    *version = 0;
    // The trailer ends the file, or in a signed file stands in front of the
    // certificate table. A file read as unsigned whose trailer names no
    // whole archive behind the image and that ends in a zero byte may be one
    // whose signature was removed, the padding left behind. (A length the
    // source could not tell, -1, leaves no room for a trailer.)
    const ProgramFileView& file = reader->source;
    CertificateTable table = FindCertificateTable(file);
    if (table.state == CertificateState::kForged) return ArchiveStart::kForgedDirectory;
    if (table.state != CertificateState::kEndsFile) {
        ArchiveStart plain = BeginArchiveAt(reader, file.length, version);
        if (!EndsInZero(file) || IsWholeArchive(file, file.length, FindImageEnd(file)))
            return plain;
        int64_t end = FindPaddedTrailerEnd(file, file.length);
        if (end < 0) return BeginArchiveAt(reader, file.length, version);
        return BeginArchiveAt(reader, end, version);
    }
    int64_t end = FindPaddedTrailerEnd(file, table.offset);
    if (end < 0) {
        reader->end = table.offset;
        return ArchiveStart::kNoSignature;
    }
    return BeginArchiveAt(reader, end, version);
}

int OpenArchive(ArchiveReader* reader) {
    uint8_t version = 0;
    ArchiveStart start = BeginArchive(reader, &version);
    if (start == ArchiveStart::kBadVersion) return kArchiveBadVersion;
    if (start != ArchiveStart::kFound) return kArchiveBadSignature;

    uint32_t headerLength = 0;
    if (!ReadArchiveString(reader, archive::kHeaderLengthMask, archive::kHeaderConstant,
                           reader->header, archive::kMaxHeaderLength, &headerLength)) {
        reader->header[0] = '\0';
        return kArchiveDamaged;
    }
    int32_t sum = 0;
    for (uint32_t i = 0; i < headerLength; ++i)
        sum += int32_t(static_cast<int8_t>(reader->header[i]));
    reader->headerSum = sum;
    reader->firstEntry = reader->position;
    return kArchiveOk;
}

int FindArchiveEntry(ArchiveReader* reader, const char* name, char* aux) {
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
        if (!ReadEntryTag(reader)) return kArchiveNoEntry;

        uint32_t entryNameLength = 0;
        char entryName[archive::kMaxNameLength + 1];
        if (!ReadArchiveString(reader, archive::kNameLengthMask, archive::kNameConstant, entryName,
                               archive::kMaxNameLength, &entryNameLength)) {
            return kArchiveDamaged;
        }
        uint32_t auxLength = 0;
        if (!ReadArchiveString(reader, archive::kAuxLengthMask, archive::kAuxConstant, aux,
                               archive::kMaxAuxLength, &auxLength)) {
            aux[0] = '\0';
            return kArchiveDamaged;
        }

        // Byte for byte, the length included: a stored name with a zero
        // byte inside never equals a requested name.
        if (entryNameLength == nameLength && memcmp(entryName, name, nameLength) == 0) {
            return kArchiveOk;
        }

        // Skip the flag, S, U and the data.
        EntryFields fields;
        if (!ReadEntryFields(reader, &fields)) return kArchiveDamaged;
        if (!SeekArchive(reader, reader->position + fields.storedSize)) return kArchiveDamaged;
    }
}

int ExtractArchiveEntry(ArchiveReader* reader, const char* name, uint8_t** block, uint32_t* size) {
    *block = nullptr;
    *size = 0;
    if (!SeekArchive(reader, reader->firstEntry)) return kArchiveDamaged;
    int found = FindArchiveEntry(reader, name, nullptr);
    if (found != kArchiveOk) return found;

    EntryFields fields;
    if (!ReadEntryFields(reader, &fields)) return kArchiveDamaged;
    const uint32_t storedSize = fields.storedSize;
    const uint32_t fullSize = fields.fullSize;

    // The sizes are checked before anything is allocated: the data must lie
    // inside the archive, and the full size must be what the data can give.
    if (storedSize > ArchiveBytesLeft(reader)) return kArchiveDamaged;
    if (fields.compressed) {
        // Every token bit gives at most one byte (18 bytes per 18-bit match).
        if (storedSize < archive::kStreamHeaderSize) return kArchiveDamaged;
        uint64_t tokenBits = uint64_t(storedSize - archive::kStreamHeaderSize) * 8;
        if (fullSize > tokenBits) return kArchiveDamaged;
    } else if (fullSize != storedSize) {
        return kArchiveDamaged;
    }

    uint8_t* data = AllocateBlock(reader, storedSize);
    if (data == nullptr) return kArchiveNoMemory;
    if (!ReadScrambled(reader, data, storedSize,
                       uint32_t(reader->headerSum) + archive::kDataConstant)) {
        free(data);
        return kArchiveDamaged;
    }
    if (!fields.compressed) {
        *block = data;
        *size = storedSize;
        return kArchiveOk;
    }

    uint8_t* output = AllocateBlock(reader, fullSize);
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
