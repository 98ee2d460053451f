// Reading and rewriting the headers of a Windows program file. Every offset
// taken from the file is checked against its length before it is used.
#include "tools/parvelc/pe_image.h"

#include <string.h>

#include <algorithm>

#include "format/signed_program.h"
#include "tools/parvelc/archive_listing.h"
#include "tools/parvelc/byte_fields.h"

namespace parvelc {
namespace {

// Offsets in the optional header, the same for PE32 and PE32+.
constexpr size_t kInitializedDataAt = 8;
constexpr size_t kSectionAlignmentAt = 32;
constexpr size_t kFileAlignmentAt = 36;
constexpr size_t kSizeOfImageAt = 56;
constexpr size_t kChecksumAt = 64;
constexpr size_t kSectionHeaderSize = 40;

// The result is the smallest multiple of `alignment` that is not below `value`: 0x1234 with 0x200
// gives 0x1400, while 0x1400 stays as it is. An alignment of 0 returns the value unchanged instead
// of dividing by zero.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// The directories start 16 bytes later in PE32+, and each entry takes 8 bytes, so the resource
// entry (index 2) is at 112 + 16 = 128 there and at 112 in PE32. The index is not checked here; it
// must be below `directoryCount`.
size_t DirectoryAt(const PeImage& image, uint32_t index) {
    return image.optionalAt + (image.pe32plus ? 112 : 96) + size_t(index) * 8;
}

// Four fields are written. The name, the characteristics and the rest of the 40 bytes must already
// be in place at `at`.
void WriteSectionHeader(std::vector<uint8_t>& file, size_t at, const PeSection& s) {
    Put32(file, at + 8, s.virtualSize);
    Put32(file, at + 12, s.virtualAddress);
    Put32(file, at + 16, s.rawSize);
    Put32(file, at + 20, s.rawOffset);
}

}  // namespace

bool ParsePeImage(const std::vector<uint8_t>& file, PeImage& image, std::string& error) {
    image = PeImage();
    // This message serves the early returns below; a section that overruns the file replaces it,
    // and success clears it.
    error = "it is not a Windows program (no PE header)";
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return false;
    // The header offset is held in 64 bits so that adding 24 to a value near 4 GiB cannot wrap and
    // pass the length check.
    uint64_t pe = Get32(file, 0x3C);
    if (pe + 24 > file.size() || memcmp(file.data() + pe, "PE\0\0", 4) != 0) return false;
    uint16_t sectionCount = Get16(file, size_t(pe) + 6);
    uint16_t optionalSize = Get16(file, size_t(pe) + 20);
    image.optionalAt = size_t(pe) + 24;
    image.sectionTableAt = image.optionalAt + optionalSize;
    if (optionalSize < 96 || image.sectionTableAt + sectionCount * kSectionHeaderSize > file.size())
        return false;
    uint16_t magic = Get16(file, image.optionalAt);
    if (magic != 0x10B && magic != 0x20B) return false;
    image.pe32plus = magic == 0x20B;
    size_t directoriesAt = image.pe32plus ? 112 : 96;
    // The entry count is the 32-bit field right in front of the directories, at 92 in PE32 and 108
    // in PE32+.
    image.directoryCount = Get32(file, image.optionalAt + directoriesAt - 4);
    // The directory entries must fit in the optional header, so an index below `directoryCount`
    // never reaches into the section table.
    if (directoriesAt + uint64_t(image.directoryCount) * 8 > optionalSize) return false;
    image.fileAlignment = Get32(file, image.optionalAt + kFileAlignmentAt);
    image.sectionAlignment = Get32(file, image.optionalAt + kSectionAlignmentAt);
    // Later code rounds sizes and addresses to these values, so an image without them is refused.
    if (image.fileAlignment == 0 || image.sectionAlignment == 0) return false;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        size_t at = image.sectionTableAt + i * kSectionHeaderSize;
        PeSection s;
        // A name of eight characters fills its field with no terminating zero, hence the bounded
        // length.
        s.name.assign(reinterpret_cast<const char*>(file.data() + at),
                      strnlen(reinterpret_cast<const char*>(file.data() + at), 8));
        s.virtualSize = Get32(file, at + 8);
        s.virtualAddress = Get32(file, at + 12);
        s.rawSize = Get32(file, at + 16);
        s.rawOffset = Get32(file, at + 20);
        s.characteristics = Get32(file, at + 36);
        // Sections without raw data are exempt, since their file offset refers to no bytes. The
        // sum is 64-bit so that a large offset cannot wrap.
        if (s.rawSize > 0 && uint64_t(s.rawOffset) + s.rawSize > file.size()) {
            error = "its section " + s.name + " runs past the end of the file";
            return false;
        }
        image.sections.push_back(s);
    }
    error.clear();
    return true;
}

void GetDirectory(const std::vector<uint8_t>& file, const PeImage& image, uint32_t index,
                  uint32_t* rva, uint32_t* size) {
    *rva = 0;
    *size = 0;
    // Both outputs are already zero here, so callers can test the RVA for 0 instead of checking
    // the count themselves.
    if (index >= image.directoryCount) return;
    *rva = Get32(file, DirectoryAt(image, index));
    *size = Get32(file, DirectoryAt(image, index) + 4);
}

// The range is held against the raw size, not the virtual size, because bytes past the raw data
// exist only in memory. With a section at RVA 0x2000, raw offset 0x400 and raw size 0x200, RVA
// 0x2010 gives 0x410, and a range that crosses 0x2200 gives -1.
int64_t FileOffsetOf(const PeImage& image, uint32_t rva, uint32_t size) {
    for (const PeSection& s : image.sections) {
        if (rva >= s.virtualAddress &&
            uint64_t(rva) + size <= uint64_t(s.virtualAddress) + s.rawSize)
            return int64_t(s.rawOffset) + (rva - s.virtualAddress);
    }
    return -1;
}

// Call this after the last change to the file, since any later edit makes the sum stale. A file
// that does not parse is left as it is.
void UpdateChecksum(std::vector<uint8_t>& file) {
    PeImage image;
    std::string error;
    if (!ParsePeImage(file, image, error)) return;
    const size_t checksumAt = image.optionalAt + kChecksumAt;
    // The field must count as zero in its own sum, or the result would depend on the checksum that
    // was there before.
    Put32(file, checksumAt, 0);
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < file.size(); i += 2) {
        sum += Get16(file, i);
        // The carry out of the low 16 bits is added back in at each step, so 0x1FFFF becomes
        // 0x10000.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // An odd last byte counts as the low half of a word whose high half is zero.
    if (file.size() % 2 != 0) sum += file.back();
    sum = (sum & 0xFFFF) + (sum >> 16);
    // One fold can itself leave 0x10000; the second turns that into 1 and brings the sum within 16
    // bits before the file length is added.
    sum = (sum & 0xFFFF) + (sum >> 16);
    Put32(file, checksumAt, uint32_t(sum + file.size()));
}

bool CutToImage(std::vector<uint8_t>& file, ImageTail& tail, std::string& error) {
    tail = ImageTail();
    const int64_t imageEnd = FindImageEnd(ViewOf(file));
    if (imageEnd < 0) return true;
    if (uint64_t(imageEnd) > file.size()) {
        error = "the file ends inside its image: its sections need " + std::to_string(imageEnd) +
                " bytes, the file has " + std::to_string(file.size());
        return false;
    }
    CertificateTable table = FindCertificateTable(ViewOf(file));
    uint32_t archiveStart = 0;
    tail.archive = HasArchive(file, &archiveStart) && archiveStart >= imageEnd;
    tail.signature = table.state == CertificateState::kEndsFile && table.offset >= imageEnd;
    tail.bytes = file.size() - uint64_t(imageEnd);
    file.resize(size_t(imageEnd));
    if (table.directoryEntry >= 0 && (table.offset != 0 || table.size != 0)) {
        tail.directory = true;
        Put32(file, size_t(table.directoryEntry), 0);
        Put32(file, size_t(table.directoryEntry) + 4, 0);
    }
    return true;
}

// The new image is put together in `out`, and `file` is read from but not changed until the final
// swap, which is why each early return leaves it intact.
bool ReplaceResourceSection(std::vector<uint8_t>& file,
                            const std::function<std::vector<uint8_t>(uint32_t rva)>& build,
                            std::string& error) {
    PeImage image;
    if (!ParsePeImage(file, image, error)) return false;
    uint32_t resourceRva = 0, resourceSize = 0, relocRva = 0, relocSize = 0;
    GetDirectory(file, image, kResourceDirectory, &resourceRva, &resourceSize);
    GetDirectory(file, image, kBaseRelocationDirectory, &relocRva, &relocSize);
    const size_t count = image.sections.size();
    size_t rsrc = count;
    for (size_t i = 0; i < count; ++i) {
        // The section must begin exactly at the directory's RVA. If none does, `rsrc` keeps the
        // value `count`, which means not found.
        if (resourceRva != 0 && image.sections[i].virtualAddress == resourceRva) rsrc = i;
    }
    // `optionalAt - 24` is the PE signature, and 12 bytes on is the file offset of the symbol
    // table. Nothing below adjusts that offset, so an image that has one is refused.
    if (Get32(file, image.optionalAt - 24 + 12) != 0) {
        error = "it carries a symbol table (link it stripped, with -s)";
        return false;
    }
    if (rsrc == count) {
        error = "it has no resource section of its own";
        return false;
    }
    // Only the base relocation section may follow the resources.
    bool relocMoves =
        rsrc + 2 == count && relocRva != 0 && image.sections[rsrc + 1].virtualAddress == relocRva;
    if (rsrc + 1 != count && !relocMoves) {
        error = "its resource section is followed by sections that cannot move";
        return false;
    }
    // The raw data of every section lies in front of the resources' data.
    uint64_t imageEnd = 0;
    // This finds where the sections' raw data ends; whatever lies behind it is carried over as the
    // overlay.
    for (const PeSection& s : image.sections)
        imageEnd = std::max<uint64_t>(imageEnd, uint64_t(s.rawOffset) + s.rawSize);
    const PeSection oldRsrc = image.sections[rsrc];
    // Everything in front of the old resource data is copied as one block, so raw data of an
    // earlier section reaching past that point would be cut off.
    for (size_t i = 0; i < rsrc; ++i) {
        const PeSection& s = image.sections[i];
        if (s.rawSize > 0 && uint64_t(s.rawOffset) + s.rawSize > oldRsrc.rawOffset) {
            error = "its sections do not lie in the file in their order";
            return false;
        }
    }
    // The end is capped at the file length because a section without raw data may name an offset
    // beyond it.
    std::vector<uint8_t> overlay(file.begin() + std::min<uint64_t>(imageEnd, file.size()),
                                 file.end());
    std::vector<uint8_t> reloc;
    PeSection relocSection;
    uint32_t nextRva = oldRsrc.virtualAddress;
    uint32_t nextRaw = oldRsrc.rawOffset;
    // The relocations take over the old place of the resources. With resources at RVA 0x5000 and
    // raw 0x3000, and relocations of 0x1A0 virtual and 0x200 raw bytes, the relocations go to
    // 0x5000 and 0x3000, the resources to 0x6000 (alignment 0x1000) and 0x3200.
    if (relocMoves) {
        relocSection = image.sections[rsrc + 1];
        reloc.assign(file.begin() + relocSection.rawOffset,
                     file.begin() + relocSection.rawOffset + relocSection.rawSize);
        relocSection.virtualAddress = nextRva;
        relocSection.rawOffset = nextRaw;
        nextRva = AlignUp(nextRva + std::max(relocSection.virtualSize, relocSection.rawSize),
                          image.sectionAlignment);
        nextRaw += relocSection.rawSize;
    }
    // The builder can run only once the final address is known, because resource data entries hold
    // RVAs, not offsets in the section.
    std::vector<uint8_t> resources = build(nextRva);
    PeSection newRsrc = oldRsrc;
    newRsrc.virtualAddress = nextRva;
    newRsrc.rawOffset = nextRaw;
    newRsrc.virtualSize = uint32_t(resources.size());
    // The virtual size stays exact while the raw size is padded with zeros to the file alignment:
    // 0x1234 bytes take 0x1400 in the file at alignment 0x200.
    newRsrc.rawSize = AlignUp(uint32_t(resources.size()), image.fileAlignment);
    resources.resize(newRsrc.rawSize, 0);

    // This block includes the headers, which are patched in `out` below. The order of the inserts
    // must match the raw offsets worked out above.
    std::vector<uint8_t> out(file.begin(), file.begin() + oldRsrc.rawOffset);
    out.insert(out.end(), reloc.begin(), reloc.end());
    out.insert(out.end(), resources.begin(), resources.end());
    // The section headers in address order: the relocations, then the resources.
    const size_t rsrcHeader = image.sectionTableAt + rsrc * kSectionHeaderSize;
    if (relocMoves) {
        // Both headers are taken from the unchanged `file`, so neither copy overwrites the other.
        // Copying them whole brings the names and characteristics along; the new sizes and
        // positions are written afterwards.
        std::vector<uint8_t> relocHeader(file.begin() + rsrcHeader + kSectionHeaderSize,
                                         file.begin() + rsrcHeader + 2 * kSectionHeaderSize);
        std::vector<uint8_t> resourceHeader(file.begin() + rsrcHeader,
                                            file.begin() + rsrcHeader + kSectionHeaderSize);
        memcpy(out.data() + rsrcHeader, relocHeader.data(), kSectionHeaderSize);
        memcpy(out.data() + rsrcHeader + kSectionHeaderSize, resourceHeader.data(),
               kSectionHeaderSize);
        WriteSectionHeader(out, rsrcHeader, relocSection);
        WriteSectionHeader(out, rsrcHeader + kSectionHeaderSize, newRsrc);
        // The relocations only move, so the size in their directory entry remains right.
        Put32(out, DirectoryAt(image, kBaseRelocationDirectory), relocSection.virtualAddress);
    } else {
        WriteSectionHeader(out, rsrcHeader, newRsrc);
    }
    Put32(out, DirectoryAt(image, kResourceDirectory), newRsrc.virtualAddress);
    Put32(out, DirectoryAt(image, kResourceDirectory) + 4, newRsrc.virtualSize);
    // The resources are now the last section, so their aligned end is the size of the image:
    // 0x6000 + 0x1234 gives 0x8000 at alignment 0x1000.
    Put32(out, image.optionalAt + kSizeOfImageAt,
          AlignUp(newRsrc.virtualAddress + newRsrc.virtualSize, image.sectionAlignment));
    uint32_t initialized = Get32(out, image.optionalAt + kInitializedDataAt);
    // The difference in raw size is applied to the old total; the relocations keep their size and
    // do not count. 0x3000 with the section growing from 0x800 to 0x1400 gives 0x3C00.
    Put32(out, image.optionalAt + kInitializedDataAt,
          initialized - oldRsrc.rawSize + newRsrc.rawSize);
    out.insert(out.end(), overlay.begin(), overlay.end());
    file.swap(out);
    return true;
}

}  // namespace parvelc
