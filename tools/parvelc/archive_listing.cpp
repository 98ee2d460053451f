// The archive table reader of the tool. It walks the entries as the
// runtime's reader does, but over the whole file in memory and with every
// field checked against the file's end.
#include "tools/parvelc/archive_listing.h"

#include <string.h>

#include "format/archive_format.h"
#include "format/signed_program.h"
#include "package/script_archive.h"

namespace parvelc {
namespace {

class Cursor {
  public:
    Cursor(const std::vector<uint8_t>& file, uint64_t at, uint64_t end)
        : file_(file), at_(at), end_(end) {}
    uint64_t At() const { return at_; }
    bool Has(uint64_t size) const { return at_ + size <= end_; }
    bool Word(uint32_t mask, uint32_t* value) {
        if (!Has(4)) return false;
        const uint8_t* p = file_.data() + at_;
        *value =
            (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) ^
            mask;
        at_ += 4;
        return true;
    }
    bool Byte(uint8_t* value) {
        if (!Has(1)) return false;
        *value = file_[at_++];
        return true;
    }
    bool Text(uint32_t size, uint32_t seed, std::string* out) {
        if (!Has(size)) return false;
        std::vector<uint8_t> bytes(file_.begin() + at_, file_.begin() + at_ + size);
        if (size > 0) ByteScrambler(bytes.data(), size, seed);
        out->assign(bytes.begin(), bytes.end());
        at_ += size;
        return true;
    }
    bool Skip(uint64_t size) {
        if (!Has(size)) return false;
        at_ += size;
        return true;
    }

  private:
    const std::vector<uint8_t>& file_;
    uint64_t at_;
    uint64_t end_;  // the trailer's end: no field reaches beyond it
};

// Reads a masked length and the string behind it.
bool ReadString(Cursor& cursor, uint32_t mask, uint32_t constant, std::string* out) {
    uint32_t length = 0;
    return cursor.Word(mask, &length) && cursor.Text(length, length + constant, out);
}

bool IsTag(const std::vector<uint8_t>& file, uint64_t at, uint64_t end) {
    if (at + 4 > end) return false;
    uint8_t tag[4];
    memcpy(tag, file.data() + at, 4);
    ByteScrambler(tag, 4, archive::kTagSeed);
    return memcmp(tag, archive::kEntryTag, 4) == 0;
}

uint32_t TrailerStart(const std::vector<uint8_t>& file, uint64_t trailerEnd) {
    const uint8_t* p = file.data() + trailerEnd - 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

ProgramFileView ViewOf(const std::vector<uint8_t>& file) {
    auto readAt = [](void* context, int64_t position, void* buffer, uint32_t size) {
        const auto* bytes = static_cast<const std::vector<uint8_t>*>(context);
        if (position < 0 || uint64_t(position) + size > bytes->size()) return false;
        memcpy(buffer, bytes->data() + position, size);
        return true;
    };
    return {readAt, const_cast<std::vector<uint8_t>*>(&file), int64_t(file.size())};
}

bool HasArchive(const std::vector<uint8_t>& file, uint32_t* start) {
    int64_t end = 0;
    if (!FindTrailerEnd(ViewOf(file), &end) || end < 4) return false;
    uint32_t at = TrailerStart(file, uint64_t(end));
    if (uint64_t(at) + 17 > uint64_t(end) - 4) return false;
    if (memcmp(file.data() + at, archive::kSignature, 16) != 0) return false;
    if (file[at + 16] != archive::kVersion) return false;
    *start = at;
    return true;
}

bool ReadArchiveListing(const std::vector<uint8_t>& file, ArchiveListing& listing,
                        std::string& error) {
    listing = ArchiveListing();
    int64_t trailerEnd = 0;
    if (!FindTrailerEnd(ViewOf(file), &trailerEnd)) {
        error = "the file's security directory names a certificate table beyond the file's end";
        return false;
    }
    if (trailerEnd < 4) {
        error = "the file is too short to carry an archive";
        return false;
    }
    const uint64_t end = uint64_t(trailerEnd) - 4;
    uint32_t start = TrailerStart(file, uint64_t(trailerEnd));
    if (uint64_t(start) + 16 > end || memcmp(file.data() + start, archive::kSignature, 16) != 0) {
        error = "the file carries no archive (no archive signature where its trailer points)";
        return false;
    }
    listing.start = start;
    Cursor cursor(file, uint64_t(start) + 16, end);
    uint8_t version = 0;
    if (!cursor.Byte(&version) || version != archive::kVersion) {
        error = "the archive has version " + std::to_string(version) + "; only version " +
                std::to_string(archive::kVersion) + " is known";
        return false;
    }
    if (!ReadString(cursor, archive::kHeaderLengthMask, archive::kHeaderConstant,
                    &listing.header)) {
        error = "the archive's header string runs past the end of the file";
        return false;
    }
    while (IsTag(file, cursor.At(), end)) {
        cursor.Skip(4);
        EntryLayout entry;
        std::string aux;
        uint8_t flag = 0;
        uint32_t stored = 0;
        uint32_t full = 0;
        if (!ReadString(cursor, archive::kNameLengthMask, archive::kNameConstant, &entry.name) ||
            !ReadString(cursor, archive::kAuxLengthMask, archive::kAuxConstant, &aux) ||
            !cursor.Byte(&flag) || !cursor.Word(archive::kSizeMask, &stored) ||
            !cursor.Word(archive::kSizeMask, &full) || !cursor.Skip(stored)) {
            error = "entry " + std::to_string(listing.entries.size() + 1) +
                    " of the archive runs past the end of the file";
            return false;
        }
        entry.compressed = flag == archive::kFlagCompressed;
        entry.storedSize = stored;
        entry.fullSize = full;
        listing.entries.push_back(entry);
    }
    return true;
}

}  // namespace parvelc
