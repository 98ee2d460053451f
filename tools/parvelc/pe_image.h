// The headers of a Windows program file as parvelc edits them: the section
// table, the data directories, the checksum and the security directory, and
// the resource section, which it replaces. PE32 and PE32+ files alike.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace parvelc {

struct PeSection {
    std::string name;
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
    uint32_t characteristics = 0;
};

struct PeImage {
    bool pe32plus = false;
    size_t optionalAt = 0;      // file offset of the optional header
    size_t sectionTableAt = 0;  // file offset of the first section header
    uint32_t directoryCount = 0;
    uint32_t fileAlignment = 0;
    uint32_t sectionAlignment = 0;
    std::vector<PeSection> sections;
};

constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kBaseRelocationDirectory = 5;

// Reads the headers of `file`. False, with `error` saying why, when the file
// is not a Windows program or its headers do not lie inside it.
bool ParsePeImage(const std::vector<uint8_t>& file, PeImage& image, std::string& error);

// A data directory's RVA and size (0, 0 when the image has no such entry).
void GetDirectory(const std::vector<uint8_t>& file, const PeImage& image, uint32_t index,
                  uint32_t* rva, uint32_t* size);

// The file offset of `size` bytes at `rva`, when they lie in one section's
// raw data; -1 otherwise.
int64_t FileOffsetOf(const PeImage& image, uint32_t rva, uint32_t size);

// Sets the checksum field to the checksum of the whole file.
void UpdateChecksum(std::vector<uint8_t>& file);

// What CutToImage found behind a program's image and removed.
struct ImageTail {
    bool signature = false;  // a certificate table that ended the file
    bool directory = false;  // a security directory entry that was set (now cleared)
    bool archive = false;    // an archive
    uint64_t bytes = 0;      // every byte behind the image (the above and the rest)
};

// Cuts a program file back to the end of its image (the end of the
// farthest section's raw data) and clears its security directory, saying
// in `tail` what it removed. A file that is no PE file stays as it is
// (`tail` all false). False, with `error` saying why and `file` as it was,
// when the file ends inside its image.
bool CutToImage(std::vector<uint8_t>& file, ImageTail& tail, std::string& error);

// Replaces the resource section with the bytes that `build` makes for the
// RVA it is given. The resource section must be the image's last section or
// be followed only by the base relocation section, which then moves in front
// of it (its contents do not depend on where it lies). Section table, data
// directories, SizeOfImage and SizeOfInitializedData follow; bytes behind
// the image stay behind it. False, with `error` saying why and `file` as it
// was, when the image's resources cannot be rebuilt.
bool ReplaceResourceSection(std::vector<uint8_t>& file,
                            const std::function<std::vector<uint8_t>(uint32_t rva)>& build,
                            std::string& error);

}  // namespace parvelc
