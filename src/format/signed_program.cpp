// The security directory of a program file and the trailer's place in front
// of its certificate table. Every offset read from the file is checked
// against the file's length before it is used.
#include "format/signed_program.h"

#include <string.h>

#include "format/archive_format.h"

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

bool FindTrailerEnd(const ProgramFileView& file, int64_t* trailerEnd) {
    *trailerEnd = file.length;
    CertificateTable table = FindCertificateTable(file);
    if (table.state == CertificateState::kForged) return false;
    if (table.state != CertificateState::kEndsFile) return true;
    *trailerEnd = table.offset;
    // The padding is not recorded anywhere: try each length, shortest first,
    // and take the one whose trailer names an archive signature.
    uint8_t tail[4 + 7];
    for (uint32_t padding = 0; padding <= 7; ++padding) {
        int64_t end = int64_t(table.offset) - padding;
        if (!ReadChecked(file, end - 4, tail, 4 + padding)) break;
        bool zeros = true;
        for (uint32_t i = 0; i < padding; ++i)
            zeros = zeros && tail[4 + i] == 0;
        if (!zeros) break;
        int64_t start = Load32(tail);
        uint8_t signature[16];
        if (start + 16 <= end - 4 && ReadChecked(file, start, signature, 16) &&
            memcmp(signature, archive::kSignature, 16) == 0) {
            *trailerEnd = end;
            return true;
        }
    }
    return true;
}
