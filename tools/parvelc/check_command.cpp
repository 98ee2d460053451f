// The check command and the compile's check.
#include "tools/parvelc/check_command.h"

#include <stdint.h>
#include <stdio.h>

#include <algorithm>

#include "tools/parvelc/file_reading.h"
#include "tools/parvelc/script_check.h"
#include "tools/parvelc/text_encoding.h"

namespace parvelc {
namespace {

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int RunCheck(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::vector<std::string> scripts;
    CheckOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--encoding") {
            if (i + 1 >= args.size()) {
                err += "parvelc: --encoding needs a value.\n";
                return 2;
            }
            options.encoding = args[++i];
            if (!IsKnownEncoding(options.encoding)) {
                err += "parvelc: --encoding " + options.encoding +
                       ": not a code page this system knows (or raw).\n";
                return 2;
            }
        } else if (!args[i].empty() && args[i][0] == '-') {
            err += "parvelc: --check takes scripts and --encoding only, not " + args[i] + ".\n";
            return 2;
        } else {
            scripts.push_back(args[i]);
        }
    }
    if (scripts.empty()) {
        err += "parvelc: --check needs at least one script.\nRun 'parvelc --help' for the usage.\n";
        return 2;
    }
    size_t errors = 0;
    size_t warnings = 0;
    for (const std::string& script : scripts) {
        std::string bytes;
        std::string reason;
        if (!ReadBoundedFile(script, kMaxScriptBytes, bytes, reason)) {
            out += script + ":1:1: error: cannot read the file: " + reason + "\n";
            ++errors;
            continue;
        }
        options.checkFileInstallSources = true;
        options.scriptDirectory = DirectoryOf(script);
        CheckResult result = CheckScript(bytes, options);
        out += FormatDiagnostics(script, result.diagnostics);
        for (const Diagnostic& d : result.diagnostics) {
            errors += d.severity == Severity::Error;
            warnings += d.severity == Severity::Warning;
        }
    }
    out += "parvelc: " + Plural(errors, "error") + ", " + Plural(warnings, "warning") + " in " +
           Plural(scripts.size(), "script") + "\n";
    return errors > 0 ? 1 : 0;
}

bool PrepareScript(const std::string& path, std::vector<uint8_t>& bytes,
                   const std::string& encoding, bool noCheck, std::string& err,
                   PreparedText* prepared) {
    if (prepared != nullptr) *prepared = PreparedText();
    // Text of plain ASCII has nothing to convert; without the check it is
    // stored as it is, with no copy made.
    if (noCheck && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; }))
        return true;
    CheckOptions options;
    options.encoding = encoding;
    options.findMistakes = !noCheck;
    CheckResult result = CheckScript(std::string(bytes.begin(), bytes.end()), options);
    std::vector<Diagnostic> shown;
    for (const Diagnostic& d : result.diagnostics) {
        // Notes tell what is done to the text; --no-check leaves them.
        if (!noCheck || d.severity == Severity::Note ||
            (result.unfitCharacters && d.severity == Severity::Error))
            shown.push_back(d);
    }
    err += FormatDiagnostics(path, shown);
    if (result.unfitCharacters) {
        err += "parvelc: no program written.\n";
        return false;
    }
    if (!noCheck && result.HasErrors()) {
        err +=
            "parvelc: the check found errors; no program written (--no-check compiles "
            "anyway).\n";
        return false;
    }
    bytes.assign(result.stored.begin(), result.stored.end());
    if (prepared != nullptr) {
        prepared->converted = result.converted;
        prepared->bomDropped = result.bomDropped;
    }
    return true;
}

}  // namespace parvelc
