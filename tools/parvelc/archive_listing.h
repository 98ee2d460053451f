// Reading the table of an archive behind a program file: what `parvelc
// --list` shows, and how the compiler notices a runtime that already
// carries an archive.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/parvelc/archive_writer.h"

namespace parvelc {

struct ArchiveListing {
    uint32_t start = 0;  // the archive's offset in the file
    std::string header;
    std::vector<EntryLayout> entries;
};

// Reads the archive table of the program file `file`. False, with `error`
// saying what is wrong, when the file carries no archive or a damaged one.
bool ReadArchiveListing(const std::vector<uint8_t>& file, ArchiveListing& listing,
                        std::string& error);

// True when the file ends in the trailer of an archive whose signature and
// version are in place; `*start` then receives the archive's offset.
bool HasArchive(const std::vector<uint8_t>& file, uint32_t* start);

}  // namespace parvelc
