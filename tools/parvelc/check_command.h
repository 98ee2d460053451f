// parvelc --check, and the check that every compile runs first.
#pragma once

#include <string>
#include <vector>

namespace parvelc {

// parvelc --check SCRIPT... [--encoding CODEPAGE|raw] [--add NAME=PATH]...
// [--warnings-as-errors]: `args` are the words other than --check.
// Diagnostics and the summary go to `err` (as a compile's do). Returns 0
// when no script has an error (nor, with --warnings-as-errors, a
// warning), 1 when one has, 2 for a wrong command line.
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
                   PreparedText* prepared = nullptr, bool warningsAsErrors = false);

// --warnings-as-errors, or -Werror as compilers spell it.
bool IsWarningsAsErrors(const std::string& arg);

// The --encoding value as the checker takes it: raw in any case is raw.
std::string NormalEncodingName(const std::string& name);

}  // namespace parvelc
