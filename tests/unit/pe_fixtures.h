// Crafted Windows program headers for the tests: a stand-in image that holds
// just enough of the DOS and PE headers to carry a security directory and
// one section, and the certificate table that signing appends.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace pe_fixtures {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPeAt = 64;
constexpr size_t kOptionalAt = kPeAt + 24;

inline void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

inline size_t SecurityEntryAt(bool pe32plus) { return kOptionalAt + (pe32plus ? 112 : 96) + 32; }

constexpr size_t kSectionHeaderSize = 40;
// Where the stand-in's one section starts: behind the longer optional header
// and the section table.
constexpr size_t kSectionDataAt = kOptionalAt + 240 + kSectionHeaderSize;

// Gives the image one section whose raw data are the `rawSize` bytes at `rawOffset`.
inline void SetOnlySection(Bytes& b, uint32_t rawOffset, uint32_t rawSize) {
    bool pe32plus = b[kOptionalAt] == 0x0B && b[kOptionalAt + 1] == 0x02;
    size_t header = kOptionalAt + (pe32plus ? 240 : 224);
    Put16(b, kPeAt + 6, 1);
    for (size_t i = 0; i < kSectionHeaderSize; ++i)
        b[header + i] = 0;
    memcpy(b.data() + header, ".data", 5);
    Put32(b, header + 16, rawSize);
    Put32(b, header + 20, rawOffset);
}

// `length` bytes (at least kSectionDataAt) of DOS and PE headers and one
// section filled with 'x' up to the end.
inline std::string PeStandIn(size_t length, bool pe32plus = false) {
    Bytes b(length, 'x');
    for (size_t i = 0; i < kSectionDataAt; ++i)
        b[i] = 0;
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, uint32_t(kPeAt));
    b[kPeAt] = 'P';
    b[kPeAt + 1] = 'E';
    Put16(b, kPeAt + 4, pe32plus ? 0x8664 : 0x14C);
    Put16(b, kPeAt + 20, pe32plus ? 240 : 224);
    Put16(b, kOptionalAt, pe32plus ? 0x20B : 0x10B);
    Put32(b, kOptionalAt + (pe32plus ? 108 : 92), 16);
    SetOnlySection(b, uint32_t(kSectionDataAt), uint32_t(length - kSectionDataAt));
    return std::string(b.begin(), b.end());
}

inline void SetSecurityDirectory(Bytes& file, uint32_t offset, uint32_t size) {
    bool pe32plus = file[kOptionalAt] == 0x0B && file[kOptionalAt + 1] == 0x02;
    Put32(file, SecurityEntryAt(pe32plus), offset);
    Put32(file, SecurityEntryAt(pe32plus) + 4, size);
}

// What a signing tool does: zero padding to a multiple of 8, then the
// certificate table, which the security directory names.
inline void AppendCertificateTable(Bytes& file, uint32_t size = 40) {
    while (file.size() % 8 != 0)
        file.push_back(0);
    uint32_t offset = uint32_t(file.size());
    for (uint32_t i = 0; i < size; ++i)
        file.push_back(uint8_t(0xC0 + i % 16));
    SetSecurityDirectory(file, offset, size);
}

}  // namespace pe_fixtures
