// The security directory of a program file and where its image ends. Every
// offset read from the file is checked against the file's length before it
// is used.
#include "format/signed_program.h"

#include <string.h>

namespace {

uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool ReadChecked(const ProgramFileView& file, int64_t position, void* buffer, uint32_t size) {
    if (position < 0 || position > file.length || size > file.length - position) return false;
    return file.readAt(file.context, position, buffer, size);
}

// The file offset of the security directory's entry, or -1.
int64_t SecurityDirectoryEntry(const ProgramFileView& file) {
    const uint32_t kSecurityIndex = 4;
    uint8_t dos[64];
    if (!ReadChecked(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return -1;
    int64_t pe = Load32(dos + 0x3C);
    // The signature, the file header and the optional header's first 112 bytes.
    uint8_t head[24 + 112];
    if (!ReadChecked(file, pe, head, sizeof head) || memcmp(head, "PE\0\0", 4) != 0) return -1;
    uint16_t optionalSize = Load16(head + 20);
    const uint8_t* optional = head + 24;
    uint32_t countAt = 0;
    uint32_t directoriesAt = 0;
    if (Load16(optional) == 0x10B) {
        countAt = 92;
        directoriesAt = 96;
    } else if (Load16(optional) == 0x20B) {
        countAt = 108;
        directoriesAt = 112;
    } else {
        return -1;
    }
    uint32_t entryAt = directoriesAt + kSecurityIndex * 8;
    if (Load32(optional + countAt) <= kSecurityIndex || optionalSize < entryAt + 8) return -1;
    return pe + 24 + entryAt;
}

}  // namespace

CertificateTable FindCertificateTable(const ProgramFileView& file) {
    CertificateTable table;
    int64_t entry = SecurityDirectoryEntry(file);
    uint8_t fields[8];
    if (entry < 0 || !ReadChecked(file, entry, fields, 8)) return table;
    table.directoryEntry = entry;
    table.offset = Load32(fields);
    table.size = Load32(fields + 4);
    if (table.offset == 0 || table.size == 0) return table;
    uint64_t end = uint64_t(table.offset) + table.size;
    if (end > uint64_t(file.length)) {
        table.state = CertificateState::kForged;
    } else if (end == uint64_t(file.length)) {
        table.state = CertificateState::kEndsFile;
    } else {
        table.state = CertificateState::kInside;
    }
    return table;
}

int64_t FindImageEnd(const ProgramFileView& file) {
    const uint32_t kMaxSections = 96;  // the most the system's loader takes
    const uint32_t kSectionHeaderSize = 40;
    uint8_t dos[64];
    if (!ReadChecked(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return -1;
    int64_t pe = Load32(dos + 0x3C);
    uint8_t head[24];
    if (!ReadChecked(file, pe, head, sizeof head) || memcmp(head, "PE\0\0", 4) != 0) return -1;
    uint32_t sectionCount = Load16(head + 6);
    if (sectionCount > kMaxSections) return -1;
    int64_t tableAt = pe + 24 + Load16(head + 20);
    int64_t end = tableAt + int64_t(sectionCount) * kSectionHeaderSize;
    if (end > file.length) return -1;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        uint8_t section[kSectionHeaderSize];
        if (!ReadChecked(file, tableAt + int64_t(i) * kSectionHeaderSize, section, sizeof section))
            return -1;
        uint32_t rawSize = Load32(section + 16);
        int64_t rawEnd = int64_t(Load32(section + 20)) + rawSize;
        if (rawSize > 0 && rawEnd > end) end = rawEnd;
    }
    return end;
}
