// The check command and the compile's check.
#include "tools/parvelc/check_command.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "tools/parvelc/file_reading.h"
#include "tools/parvelc/script_check.h"
#include "tools/parvelc/text_encoding.h"

namespace parvelc {
namespace {

// Messages quote the script as stored, in its code page; the terminal
// reads UTF-8. Text that cannot be converted is kept as it is.
std::string ToUtf8(const std::string& text, const std::string& encoding) {
    if (encoding == kRawEncoding ||
        std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; }))
        return text;
#ifdef _WIN32
    UINT page = UINT(atoi(encoding.c_str()));
    int wide = MultiByteToWideChar(page, 0, text.data(), int(text.size()), nullptr, 0);
    if (wide <= 0) return text;
    std::wstring units(size_t(wide), L'\0');
    MultiByteToWideChar(page, 0, text.data(), int(text.size()), &units[0], wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, &out[0], bytes, nullptr, nullptr);
    return out;
#else
    iconv_t converter = iconv_open("UTF-8", ("CP" + encoding).c_str());
    if (converter == iconv_t(-1)) return text;
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* at = &out[0];
    size_t outLeft = out.size();
    size_t done = iconv(converter, &in, &inLeft, &at, &outLeft);
    iconv_close(converter);
    if (done == size_t(-1)) return text;
    out.resize(out.size() - outLeft);
    return out;
#endif
}

// The findings as lines, their messages in UTF-8; the file name is the
// command line's own and stays as it is.
std::string FormatInUtf8(const std::string& file, std::vector<Diagnostic> diagnostics,
                         const std::string& encoding) {
    for (Diagnostic& d : diagnostics)
        d.message = ToUtf8(d.message, encoding);
    return FormatDiagnostics(file, diagnostics);
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    // "a/b" gives "a" and a bare "b" gives an empty string. For "/b" the slash itself is kept,
    // since cutting it would lose the root.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

bool IsWarningsAsErrors(const std::string& arg) {
    return arg == "--warnings-as-errors" || arg == "-Werror";
}

std::string NormalEncodingName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return folded == kRawEncoding ? folded : name;
}

int RunCheck(const std::vector<std::string>& args, std::string& out, std::string& err) {
    (void)out;
    std::vector<std::string> scripts;
    CheckOptions options;
    bool warningsAsErrors = false;
    std::vector<std::string> added;  // the --add names as given
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--encoding" || arg == "--add") {
            if (i + 1 >= args.size()) {
                err += "parvelc: " + arg + " needs a value.\n";
                return 2;
            }
        }
        if (arg == "--encoding") {
            options.encoding = NormalEncodingName(args[++i]);
            if (!IsKnownEncoding(options.encoding)) {
                err += "parvelc: --encoding " + options.encoding +
                       ": not a code page this system knows (or raw).\n";
                return 2;
            }
        } else if (arg == "--add") {
            const std::string& value = args[++i];
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
                err += "parvelc: --add \"" + value + "\" is not NAME=PATH.\n";
                return 2;
            }
            std::string reason;
            std::string path = value.substr(equals + 1);
            if (!CanReadBoundedFile(path, kMaxEntryBytes, reason)) {
                err += "parvelc: error: --add " + value + ": cannot read " + path + ": " + reason +
                       "\n";
                return 1;
            }
            added.push_back(value.substr(0, equals));
        } else if (IsWarningsAsErrors(arg)) {
            warningsAsErrors = true;
        } else if (!arg.empty() && arg[0] == '-') {
            err +=
                "parvelc: --check takes scripts, --encoding, --add and --warnings-as-errors, "
                "not " +
                arg + ".\n";
            return 2;
        } else {
            scripts.push_back(arg);
        }
    }
    if (scripts.empty()) {
        err += "parvelc: --check needs at least one script.\nRun 'parvelc --help' for the usage.\n";
        return 2;
    }
    // The names are compared as the script stores them: in its code page.
    for (const std::string& name : added) {
        EncodedScript encoded = EncodeScript(name, options.encoding);
        options.addedNames.push_back(encoded.converted ? encoded.text : name);
    }
    size_t errors = 0;
    size_t warnings = 0;
    for (const std::string& script : scripts) {
        std::string bytes;
        std::string reason;
        if (!ReadBoundedFile(script, kMaxScriptBytes, bytes, reason)) {
            err += script + ":1:1: error: cannot read the file: " + reason + "\n";
            ++errors;
            continue;
        }
        options.checkFileInstallSources = true;
        options.scriptDirectory = DirectoryOf(script);
        CheckResult result = CheckScript(std::move(bytes), options);
        err += FormatInUtf8(script, result.diagnostics, options.encoding);
        for (const Diagnostic& d : result.diagnostics) {
            errors += d.severity == Severity::Error;
            warnings += d.severity == Severity::Warning;
        }
    }
    err += "parvelc: " + Plural(errors, "error") + ", " + Plural(warnings, "warning") + " in " +
           Plural(scripts.size(), "script") +
           (warningsAsErrors && warnings > 0 ? " (warnings count as errors)" : "") + "\n";
    return errors > 0 || (warningsAsErrors && warnings > 0) ? 1 : 0;
}

bool PrepareScript(const std::string& path, std::vector<uint8_t>& bytes,
                   const std::string& encoding, bool noCheck, std::string& err,
                   PreparedText* prepared, bool warningsAsErrors) {
    if (prepared != nullptr) *prepared = PreparedText();
    // Text of plain ASCII has nothing to convert; without the check it is
    // stored as it is, with no copy made.
    if (noCheck && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b < 0x80; }) &&
        WideTextName(
            std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 8192)))
            .empty())
        return true;
    CheckOptions options;
    options.encoding = encoding;
    options.findMistakes = !noCheck;
    CheckResult result = CheckScript(std::string(bytes.begin(), bytes.end()), options);
    std::vector<Diagnostic> shown;
    for (const Diagnostic& d : result.diagnostics) {
        // Notes tell what is done to the text; --no-check leaves them.
        if (!noCheck || d.severity == Severity::Note ||
            (result.refused && d.severity == Severity::Error))
            shown.push_back(d);
    }
    err += FormatInUtf8(path, shown, encoding);
    if (result.refused) {
        err += "parvelc: no program written.\n";
        return false;
    }
    if (!noCheck && result.HasErrors()) {
        err +=
            "parvelc: the check found errors; no program written (--no-check compiles "
            "anyway).\n";
        return false;
    }
    if (!noCheck && warningsAsErrors &&
        std::any_of(shown.begin(), shown.end(),
                    [](const Diagnostic& d) { return d.severity == Severity::Warning; })) {
        err +=
            "parvelc: the check found warnings, which --warnings-as-errors counts as errors; no "
            "program written.\n";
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
