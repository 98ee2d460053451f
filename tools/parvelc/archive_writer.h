// Writing the archive that the runtime finds behind its own image: the
// signature, the version, the scrambled header string, one scrambled entry
// per file (compressed when that is smaller), and the 4-byte trailer that
// holds the archive's start offset.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "parvel_version.h"

namespace parvelc {

// The header string of every archive this compiler writes: the compiler's
// name and version. The runtime uses it only through its byte sum, which
// seeds the scrambling of the entries' data.
constexpr char kHeaderString[] = "Parvel " PARVEL_VERSION;

struct ArchiveEntry {
    std::string name;
    std::vector<uint8_t> data;
    std::string aux;  // the auxiliary string; this compiler leaves it empty
};

// How an entry went into the archive.
struct EntryLayout {
    std::string name;
    bool compressed = false;
    uint32_t storedSize = 0;  // S
    uint32_t fullSize = 0;    // U
};

// The bytes that go into the archive for `data`: its compressed stream
// when that is smaller than the data, the data itself otherwise.
// `*compressed` tells which. False when the data is too large to store.
bool EncodeEntryData(const std::vector<uint8_t>& data, std::vector<uint8_t>& out, bool* compressed);

// The header sum: the header string's bytes taken as signed 8-bit values.
int32_t HeaderSum(const std::string& header);

// The archive of `entries` (in this order) with `header`, for a program
// file whose runtime image is `start` bytes long: everything that follows
// the image, the trailer included. On failure `archiveBytes` is empty and
// `error` says why (a string over the reader's limits, or a program file
// over 4 GiB). `layout`, when given, receives one record per entry.
bool BuildArchive(uint64_t start, const std::string& header,
                  const std::vector<ArchiveEntry>& entries, std::vector<uint8_t>& archiveBytes,
                  std::vector<EntryLayout>* layout, std::string& error);

// Appends the archive of `entries` (in this order) with `header` to
// `program`, which holds the runtime's image. On failure `program` is left
// as it was and `error` says why (a string over the reader's limits, or a
// program file over 4 GiB). `layout`, when given, receives one record per
// entry.
bool AppendArchive(std::vector<uint8_t>& program, const std::string& header,
                   const std::vector<ArchiveEntry>& entries, std::vector<EntryLayout>* layout,
                   std::string& error);

// Writes `bytes` to `path` through a temporary file beside it that is
// renamed at the end, so that `path` is either the complete new file or
// untouched. On Linux the file is made executable.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error);

}  // namespace parvelc
