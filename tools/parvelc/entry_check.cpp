// The listing's check of each entry through the runtime's own reader (the
// format's archive reader, with the runtime's limits), so that what
// `parvelc --list` calls readable is exactly what the program can read.
#include "tools/parvelc/entry_check.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "format/archive_reader.h"

namespace parvelc {

std::vector<int> RuntimeVerdicts(const std::string& path, const ArchiveListing& listing) {
    std::vector<int> verdicts(listing.entries.size(), kArchiveOk);
    // The runtime opens the file itself; so does the check, then reads it
    // with the runtime's own steps.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    ArchiveReader reader = MakeArchiveReader(ViewOf(file), malloc);
    int opened = in.is_open() && !in.bad() ? OpenArchive(&reader) : kArchiveCannotOpen;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        if (opened != kArchiveOk) {
            verdicts[i] = opened;
            continue;
        }
        uint8_t* block = nullptr;
        uint32_t size = 0;
        verdicts[i] = ExtractArchiveEntry(&reader, listing.entries[i].name.c_str(), &block, &size);
        free(block);
    }
    return verdicts;
}

const char* ArchiveCodeText(int code) {
    switch (code) {
        case kArchiveOk: return "readable";
        case kArchiveCannotOpen: return "the file cannot be opened";
        case kArchiveBadSignature: return "no archive signature";
        case kArchiveBadVersion: return "an archive version the runtime does not know";
        case kArchiveDamaged: return "damaged";
        case kArchiveNoEntry: return "not found by its name";
        case kArchiveNoMemory: return "too large to extract";
        default: return "unreadable";
    }
}

}  // namespace parvelc
