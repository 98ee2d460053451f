// What a program's own runtime makes of the entries of its archive: the
// listing marks every entry that the runtime would refuse to extract.
#pragma once

#include <string>
#include <vector>

#include "tools/parvelc/archive_listing.h"

namespace parvelc {

// For each entry of `listing` (read from the program file `path`), the
// result code of the runtime's own reader when it extracts that entry by
// name (kArchiveOk when it reads).
std::vector<int> RuntimeVerdicts(const std::string& path, const ArchiveListing& listing);

// What a result code of the runtime's reader means, for the user.
const char* ArchiveCodeText(int code);

}  // namespace parvelc
