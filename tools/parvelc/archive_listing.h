// Reading the table of an archive behind a program file: what `parvelc
// --list` shows, and how the compiler notices a runtime that already
// carries an archive.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "format/signed_program.h"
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

// True when the file ends in the trailer of an archive (in front of the
// certificate table of a signed file) whose signature and
// version are in place; `*start` then receives the archive's offset.
bool HasArchive(const std::vector<uint8_t>& file, uint32_t* start);

// The signed-program locator's view of a file held in memory (which must
// outlive the view).
ProgramFileView ViewOf(const std::vector<uint8_t>& file);

}  // namespace parvelc
