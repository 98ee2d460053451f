// Finding the files a script installs: every FileInstall line names an
// archive entry, which the compiler fills from the source file of that name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parvelc {

struct FileInstallReference {
    int line = 0;      // the line number as an editor counts it, from 1
    std::string name;  // the entry name, exactly as the runtime will ask for it
};

struct ScanMessage {
    int line = 0;
    std::string text;
};

struct ScanResult {
    std::vector<FileInstallReference> files;  // in script order, repeats included
    std::vector<ScanMessage> warnings;        // lines the runtime will not install from
    std::vector<ScanMessage> errors;          // lines that can never work
};

// Reads every FileInstall line of `script` (main and adlib section alike)
// and takes its first argument the way the runtime will: variable
// references are found as the runtime's expansion finds them, then the
// argument is taken with the runtime's ArgSplitter, escapes resolved and
// blanks trimmed. A name that depends on a variable cannot be known here
// and gives a warning.
ScanResult ScanFileInstalls(std::string_view script);

}  // namespace parvelc
