// The listing's check of each entry through the runtime's own reader, so
// that what `parvelc --list` calls readable is exactly what the program
// can read.
#include "tools/parvelc/entry_check.h"

#include <stdlib.h>

#include "package/script_archive.h"

namespace parvelc {

std::vector<int> RuntimeVerdicts(const std::string& path, const ArchiveListing& listing) {
    std::vector<int> verdicts(listing.entries.size(), kArchiveOk);
    ScriptArchive archive;
    int opened = archive.Open(path.c_str());
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        if (opened != kArchiveOk) {
            verdicts[i] = opened;
            continue;
        }
        uint8_t* block = nullptr;
        uint32_t size = 0;
        verdicts[i] = archive.ExtractToMemory(listing.entries[i].name.c_str(), &block, &size);
        free(block);
    }
    archive.Close();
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
