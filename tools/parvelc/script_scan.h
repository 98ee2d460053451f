// Finding the files a script installs: every FileInstall line names an
// archive entry, which the compiler fills from the source file of that name.
#pragma once

#include <stdint.h>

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

// Stands for the value of a variable reference: a byte that no splitting
// rule treats specially, as the runtime's escaped values are.
constexpr char kVariableMark = '\x01';

// The line as the runtime's variable expansion leaves it, with every
// reference replaced by kVariableMark; `origin[i]` is the index in `line`
// where out[i] comes from (one more entry stands for the end). False when
// a '%' has no closing '%' (the runtime then stops at this line with an
// error); `*unclosed` is then that '%' sign's index.
bool MarkVariables(const std::string& line, std::string& out, std::vector<int>* origin = nullptr,
                   size_t* unclosed = nullptr);

// An argument as the runtime's ArgSplitter takes it, with the place in
// the line that each of its characters comes from.
struct TakenArgument {
    std::string value;
    // The line index of each character of `value` (of its backslash, for
    // an escape); one entry more holds `end`.
    std::vector<int32_t> from;
    int32_t start = 0;   // the first character taken, blanks skipped
    int32_t end = 0;     // one past the last character taken, blanks trimmed
    bool ended = false;  // a comma was asked for and the line ended first
};

// Takes an argument exactly as ArgSplitter does (escapes resolved, blanks
// trimmed, `pos` moved past the delimiter), keeping where each character
// came from. Returns `arg.ended`.
bool TakeArgument(char delimiter, const std::string& line, int32_t& pos, TakenArgument& arg);

// Reads every FileInstall line of `script` (main and adlib section alike)
// and takes its first argument the way the runtime will: variable
// references are found as the runtime's expansion finds them, then the
// argument is taken with the runtime's ArgSplitter, escapes resolved and
// blanks trimmed. A name that depends on a variable cannot be known here
// and gives a warning.
ScanResult ScanFileInstalls(std::string_view script);

}  // namespace parvelc
