// FileInstall scanning. Lines are cut and trimmed as the runtime's loader
// does (CR and LF end a line, at most 16,384 characters per piece), but
// numbered as an editor shows them, since that is where the user looks.
#include "tools/parvelc/script_scan.h"

#include <algorithm>

#include "format/archive_format.h"
#include "lang/arg_splitter.h"
#include "lang/text.h"

namespace parvelc {
namespace {

// The runtime's script store cuts lines at its longest text.
constexpr size_t kMaxLineLength = size_t(kMaxText);

// Strips spaces and tabs only; a line of nothing else comes back empty, which ScanLine takes as
// nothing to read.
std::string Trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// Takes the next argument of `line` from `pos`; true when no comma followed.
bool TakeArgument(char delimiter, const std::string& line, std::string& out, int32_t& pos) {
    // Resolving escapes only shortens the text, so the line's length plus a terminator is room
    // enough for the longest argument.
    std::vector<char> buffer(line.size() + 1);
    bool notFound = ArgSplitter(delimiter, line.c_str(), buffer.data(), buffer.size(), pos);
    out = buffer.data();
    return notFound;
}

// The command word is simply the line's first comma argument. For "FileInstall, a.txt, b.txt" it
// leaves 12 in `*afterWord`, just past the first comma, where the source name is then taken.
bool IsFileInstall(const std::string& line, int32_t* afterWord) {
    std::string word;
    int32_t pos = 0;
    TakeArgument(',', line, word, pos);
    *afterWord = pos;
    return EqualsNoCase(word.c_str(), "FileInstall");
}

void ScanLine(const std::string& rawLine, int number, ScanResult& result) {
    std::string line = Trimmed(rawLine);
    if (line.empty() || line[0] == ';') return;
    std::string expanded;
    int32_t pos = 0;
    // Marking comes before splitting, so that a comma inside a reference does not split an
    // argument. When it fails, `expanded` holds only part of the line, so the raw line is tested
    // instead, and lines of other commands are passed over silently.
    if (!MarkVariables(line, expanded)) {
        if (IsFileInstall(line, &pos)) {
            result.warnings.push_back(
                {number,
                 "a '%' has no closing '%'; the runtime stops at this line with an "
                 "error. Write a literal percent sign as \\%"});
        }
        return;
    }
    if (!IsFileInstall(expanded, &pos)) return;
    // The runtime requires a comma after the source name (two parameters).
    std::string name;
    // Tries the name with a copy of the position, leaving `pos` before it. For "FileInstall,
    // a.txt" the line ends without a second comma, so the result is true and the destination is
    // missing.
    int32_t check = pos;
    if (TakeArgument(',', expanded, name, check)) {
        result.warnings.push_back(
            {number,
             "FileInstall needs a source name and a destination; the runtime stops at "
             "this line with \"The number of parameters is incorrect.\""});
        return;
    }
    TakeArgument(',', expanded, name, pos);
    if (name.find(kVariableMark) != std::string::npos) {
        result.warnings.push_back(
            {number,
             "the FileInstall source name contains a variable reference, so the "
             "compiler cannot know it; add the file with --add NAME=PATH under the "
             "name the variable will give"});
        return;
    }
    if (name.empty()) {
        result.errors.push_back({number, "the FileInstall source name is empty"});
        return;
    }
    if (name.size() > archive::kMaxNameLength) {
        result.errors.push_back({number, "the FileInstall source name is longer than " +
                                             std::to_string(archive::kMaxNameLength) +
                                             " characters, which the runtime cannot read"});
        return;
    }
    result.files.push_back({number, name});
}

}  // namespace

// Each character of `out` gets one `origin` entry: "a%bc%d" becomes a, mark, d with origins 0, 1,
// 5 and the end entry 6. On false, `out` and `origin` cover only the part up to the unclosed sign.
bool MarkVariables(const std::string& line, std::string& out, std::vector<int>* origin,
                   size_t* unclosed) {
    out.clear();
    if (origin) origin->clear();
    bool escaped = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (origin) origin->push_back(int(i));
        if (c == '\\') {
            out += c;
            // Toggling lets backslashes pair up: in "\\%" the second cancels the first and the '%'
            // opens a reference. The backslashes stay in `out`, because the argument splitter
            // resolves escapes later.
            escaped = !escaped;
        } else if (c == '%' && escaped) {
            out += c;
            escaped = false;
        } else if (c == '%') {
            // The next '%' closes the reference even when a backslash stands before it.
            size_t close = line.find('%', i + 1);
            if (close == std::string::npos) {
                if (unclosed) *unclosed = i;
                return false;
            }
            out += kVariableMark;
            i = close;
        } else {
            out += c;
            escaped = false;
        }
    }
    if (origin) origin->push_back(int(line.size()));
    return true;
}

ScanResult ScanFileInstalls(std::string_view script) {
    ScanResult result;
    int number = 1;
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = script.size();
        // A line of 20,000 characters is scanned as pieces of 16,384 and 3,616, both under the
        // same number. An empty line gives no piece but is still counted.
        for (size_t piece = at; piece < end; piece += kMaxLineLength) {
            std::string line(script.substr(piece, std::min(kMaxLineLength, end - piece)));
            line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
            ScanLine(line, number, result);  // a NUL ends the runtime's copy of the line
        }
        // One line break: CR LF, CR or LF.
        if (end < script.size()) {
            if (script[end] == '\r' && end + 1 < script.size() && script[end + 1] == '\n') ++end;
            ++number;
        }
        at = end + 1;
    }
    return result;
}

// From position 0, "a\,b , c" gives the value "a,b" with `from` 0, 1, 3 and the closing 4, and
// leaves `pos` at 6.
bool TakeArgument(char delimiter, const std::string& line, int32_t& pos, TakenArgument& arg) {
    auto at = [&](int32_t i) { return i < int32_t(line.size()) ? line[size_t(i)] : '\0'; };
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    int32_t i = pos < 0 ? 0 : pos;
    arg.value.clear();
    arg.from.clear();
    bool notFound = true;
    for (;;) {
        // Tested on every pass, since a leading escaped blank is dropped and leaves the value
        // empty, so blanks after it must be skipped too.
        if (arg.value.empty()) {
            while (isBlank(at(i)))
                ++i;
        }
        char c;
        while ((c = at(i)) != '\0' && c != '\\' && c != delimiter) {
            arg.value += c;
            arg.from.push_back(i++);
        }
        if (c == '\0') break;
        const int32_t backslash = i++;
        if (c != '\\') {
            notFound = false;
            break;
        }
        c = at(i);
        // A lone backslash at the end of the line adds nothing to the value.
        if (c == '\0') break;
        ++i;
        if (c == 'n')
            c = '\n';
        else if (c == 'r')
            c = '\r';
        else if (c == 't')
            c = '\t';
        // An escaped space or tab is still a blank: dropped at the front here, trimmed at the back
        // below. An escaped line break is kept.
        if (!arg.value.empty() || !isBlank(c)) {
            arg.value += c;
            arg.from.push_back(backslash);
        }
    }
    while (!arg.value.empty() && isBlank(arg.value.back())) {
        arg.value.pop_back();
        arg.from.pop_back();
    }
    int32_t first = pos < 0 ? 0 : pos;
    while (isBlank(at(first)))
        ++first;
    // An empty argument has no character to point at, so start and end both fall on the first
    // non-blank place after `pos`.
    arg.start = arg.from.empty() ? first : arg.from.front();
    if (arg.from.empty()) {
        arg.end = arg.start;
    } else {
        int32_t last = arg.from.back();
        // A last character that came from an escape covers two places in the line, the backslash
        // and the character after it.
        arg.end = last + (at(last) == '\\' ? 2 : 1);
    }
    arg.from.push_back(arg.end);
    pos = i;
    arg.ended = delimiter != kRestOfLine && notFound;
    return arg.ended;
}

}  // namespace parvelc
