// The script checker: reads a script the way the runtime will, without
// running it, and finds the mistakes that would stop it with an error box
// or make it do something else than it seems to say.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace parvelc {

enum class Severity { Note, Warning, Error };

struct Diagnostic {
    int line = 0;    // the editor's line, from 1 (every physical line counts)
    int column = 0;  // from 1, in characters of the stored text
    Severity severity = Severity::Error;
    std::string message;
    // One past the last character pointed at (the faulty argument or word),
    // on the same line; 0 where the diagnostic names only a point.
    int endColumn = 0;
};

// One line as the runtime stores it. Its text (trimmed, cut at a NUL and
// at 16,384 characters) is a piece of CheckResult::stored: TextOf.
struct StoredLine {
    int editorLine = 0;   // where it stands in the editor
    int number = 0;       // the number the runtime's error box shows
    int column = 0;       // the editor column of its first character
    uint32_t offset = 0;  // where its text begins in the stored text
    uint16_t length = 0;  // 0 to 16,384
    bool adlib = false;   // in the [ADLIB] section
};

struct CheckOptions {
    std::string encoding = "1252";  // a code page number, or "raw"
    // When set, FileInstall sources are looked for relative to this
    // directory and an unreadable one is an error.
    bool checkFileInstallSources = false;
    std::string scriptDirectory;
    // Entry names given with --add: no source file is looked for.
    std::vector<std::string> addedNames;
    // When clear, only the text to store is made (with the notes and
    // errors of its conversion); the script is not checked.
    bool findMistakes = true;
};

struct CheckResult {
    std::string stored;  // the text as the compiler stores it
    std::vector<StoredLine> lines;
    std::vector<Diagnostic> diagnostics;  // in line and column order
    bool unfitCharacters = false;         // the code page lacks a character outside comments
    // Nothing can be stored, even unchecked: unfit characters, or UTF-16 or
    // UTF-32 text.
    bool refused = false;
    bool converted = false;   // UTF-8 text turned into the code page
    bool bomDropped = false;  // a leading UTF-8 byte-order mark removed
    bool HasErrors() const;
    std::string_view TextOf(const StoredLine& line) const {
        return std::string_view(stored).substr(line.offset, line.length);
    }
};

// Takes `bytes` by value: a caller done with them moves them in, so that
// a large script is not held twice.
CheckResult CheckScript(std::string bytes, const CheckOptions& options);

// "FILE:LINE:COL: error: message", one a line.
std::string FormatDiagnostics(const std::string& file, const std::vector<Diagnostic>& diagnostics);

}  // namespace parvelc
