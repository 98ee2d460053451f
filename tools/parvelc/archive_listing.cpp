// The archive table reader of the tool: the format's archive reader over
// the whole file in memory, with strings of any length (what the runtime
// refuses to read, the listing marks through RuntimeVerdicts).
#include "tools/parvelc/archive_listing.h"

#include <string.h>

#include "format/archive_format.h"
#include "format/archive_reader.h"
#include "format/signed_program.h"

namespace parvelc {
namespace {

// Reads a masked length and the string behind it.
bool ReadString(ArchiveReader& reader, uint32_t mask, uint32_t constant, std::string* out) {
    uint32_t length = 0;
    // The length comes from the file, so it is held against the bytes left before the vector is
    // allocated; a damaged field could otherwise ask for nearly 4 GiB.
    if (!ReadMaskedWord(&reader, mask, &length) || length > ArchiveBytesLeft(&reader)) {
        return false;
    }
    std::vector<uint8_t> bytes(length);
    // The seed is the length plus the constant, the same sum that PutString scrambles with; both
    // sides must change together.
    if (!ReadScrambled(&reader, bytes.data(), length, length + constant)) return false;
    out->assign(bytes.begin(), bytes.end());
    return true;
}

// The listing allocates nothing through the reader.
void* NoBlock(size_t) { return nullptr; }

}  // namespace

ProgramFileView ViewOf(const std::vector<uint8_t>& file) {
    // The lambda captures nothing and gets the vector through the context pointer.
    auto readAt = [](void* context, int64_t position, void* buffer, uint32_t size) {
        const auto* bytes = static_cast<const std::vector<uint8_t>*>(context);
        // The negative case goes first because the cast would turn it into a huge number. The sum
        // is done in 64 bits: in a file of 100 bytes, position 98 with size 4 gives 102 and is
        // refused, while size 2 just fits.
        if (position < 0 || uint64_t(position) + size > bytes->size()) return false;
        if (size > 0) memcpy(buffer, bytes->data() + position, size);
        return true;
    };
    // The context is not const, hence the cast; readAt turns it back to const and only reads.
    return {readAt, const_cast<std::vector<uint8_t>*>(&file), int64_t(file.size())};
}

bool HasArchive(const std::vector<uint8_t>& file, uint32_t* start) {
    ArchiveReader reader = MakeArchiveReader(ViewOf(file), NoBlock);
    uint8_t version = 0;
    // On failure *start keeps the value the caller gave it.
    if (BeginArchive(&reader, &version) != ArchiveStart::kFound) return false;
    *start = reader.start;
    return true;
}

bool ReadArchiveListing(const std::vector<uint8_t>& file, ArchiveListing& listing,
                        std::string& error) {
    // Drops the results of an earlier call. When a later entry fails, the entries read before it
    // stay in the listing.
    listing = ArchiveListing();
    ArchiveReader reader = MakeArchiveReader(ViewOf(file), NoBlock);
    uint8_t version = 0;
    switch (BeginArchive(&reader, &version)) {
        case ArchiveStart::kFound: break;
        case ArchiveStart::kForgedDirectory:
            error = "the file's security directory names a certificate table beyond the file's end";
            return false;
        case ArchiveStart::kTooShort:
            error = "the file is too short to carry an archive";
            return false;
        case ArchiveStart::kNoSignature:
            error = "the file carries no archive (no archive signature where its trailer points)";
            return false;
        case ArchiveStart::kBadVersion:
            error = "the archive has version " + std::to_string(version) + "; only version " +
                    std::to_string(archive::kVersion) + " is known";
            return false;
    }
    listing.start = reader.start;
    if (!ReadString(reader, archive::kHeaderLengthMask, archive::kHeaderConstant,
                    &listing.header)) {
        error = "the archive's header string runs past the end of the file";
        return false;
    }
    // No entry count is read: the walk ends at the first 4 bytes that are not the tag, normally
    // the trailer.
    while (ReadEntryTag(&reader)) {
        EntryLayout entry;
        std::string aux;
        EntryFields fields;
        // The calls follow the order in which PutArchive lays out the fields, and each starts
        // where the one before stopped. The auxiliary string is read only to get past it, and the
        // data is skipped by its stored size, without being unpacked.
        if (!ReadString(reader, archive::kNameLengthMask, archive::kNameConstant, &entry.name) ||
            !ReadString(reader, archive::kAuxLengthMask, archive::kAuxConstant, &aux) ||
            !ReadEntryFields(&reader, &fields) ||
            !SeekArchive(&reader, reader.position + fields.storedSize)) {
            // Entries are counted from 1: after two complete ones the message names entry 3.
            error = "entry " + std::to_string(listing.entries.size() + 1) +
                    " of the archive runs past the end of the file";
            return false;
        }
        entry.compressed = fields.compressed;
        entry.storedSize = fields.storedSize;
        entry.fullSize = fields.fullSize;
        listing.entries.push_back(entry);
    }
    return true;
}

}  // namespace parvelc
