// parvelc --check, and the check that every compile runs first.
#pragma once

#include <string>
#include <vector>

namespace parvelc {

// parvelc --check SCRIPT... [--encoding CODEPAGE|raw]: `args` are the words
// other than --check. Diagnostics go to `out`. Returns 0 when no script has
// an error, 1 when one has, 2 for a wrong command line.
int RunCheck(const std::vector<std::string>& args, std::string& out, std::string& err);

// What PrepareScript did to the text.
struct PreparedText {
    bool converted = false;   // UTF-8 text turned into the code page
    bool bomDropped = false;  // a leading UTF-8 byte-order mark removed
};

// Before a compile: turns the script's bytes into the text to store and
// checks it, printing every finding to `err`. False when the compile must
// stop: a character that does not fit the code page, or (unless
// `noCheck`) an error of the check. `prepared`, when given, tells what
// was done to the text.
bool PrepareScript(const std::string& path, std::vector<uint8_t>& bytes,
                   const std::string& encoding, bool noCheck, std::string& err,
                   PreparedText* prepared = nullptr);

}  // namespace parvelc
