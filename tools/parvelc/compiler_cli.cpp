// The parvelc command line and the compile steps: read the script, find its
// FileInstall sources, read the runtime, lay out the archive, and write the
// program through a temporary file so that a failed run leaves nothing.
#include "tools/parvelc/compiler_cli.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sys/stat.h>
#include <utility>

#include <algorithm>
#include <set>

#include "format/archive_format.h"
#include "format/archive_reader.h"
#include "parvel_version.h"
#include "tools/parvelc/archive_listing.h"
#include "tools/parvelc/archive_writer.h"
#include "tools/parvelc/check_command.h"
#include "tools/parvelc/entry_check.h"
#include "tools/parvelc/file_reading.h"
#include "tools/parvelc/output_guard.h"
#include "tools/parvelc/pe_image.h"
#include "tools/parvelc/program_resources.h"
#include "tools/parvelc/script_scan.h"
#include "tools/parvelc/text_encoding.h"

#ifdef _WIN32
#include <stdlib.h>
#endif

#ifndef PARVELC_DEFAULT_RUNTIME
// Turns the command line into one of three actions: checking scripts, listing a program's archive,
// or compiling. RunParvelc picks the action and, for a compile, fills an Options that Compile only
// reads. Compile builds the whole program in memory, changing the runtime image in a fixed order:
// signature, old archive, resources, new archive, checksum. The output file is written only after
// all of that has succeeded. Helpers report failure by returning false with a reason, which the
// caller wraps into a message appended to err, and notes and tables go to out.
#define PARVELC_DEFAULT_RUNTIME ""
#endif

namespace parvelc {
namespace {

const char kUsage[] =
    "Usage:\n"
    "  parvelc SCRIPT [-o OUT.exe] [--target win32|win64 | --runtime FILE] [--add NAME=PATH]...\n"
    "          [--icon FILE.ico] [--version-info KEY=VALUE]... [--run-as LEVEL]\n"
    "          [--encoding CODEPAGE|raw] [--no-check] [--warnings-as-errors]\n"
    "  parvelc --check SCRIPT... [--encoding CODEPAGE|raw] [--add NAME=PATH]...\n"
    "          [--warnings-as-errors]\n"
    "  parvelc --list PROGRAM.exe\n"
    "  parvelc --help | --version\n"
    "  parvelc --lsp\n"
    "\n"
    "Makes a program from SCRIPT: a copy of the runtime (parvel.exe) with the\n"
    "script and every file named by its FileInstall lines appended.\n"
    "\n"
    "  -o OUT.exe        the program to write (default: SCRIPT with the extension .exe)\n"
    "  --target T        the runtime of T, win32 (32-bit, the default) or win64, from\n"
    "                    the installation: T\\parvel.exe beside parvelc (the zip),\n"
    "                    ../share/parvel/T/parvel.exe (an install), ../../T/parvel.exe\n"
    "                    (a build tree); without --target, parvel.exe beside parvelc\n"
    "                    or in the directory above it comes first\n"
    "  --runtime FILE    the runtime to copy instead (a Windows program)\n"
    "  --add NAME=PATH   also store the file PATH as the entry NAME (FileInstall NAME, ...);\n"
    "                    it takes the place of a FileInstall source of that name\n"
    "  --icon FILE.ico   the program's icon (every image of the file)\n"
    "  --version-info KEY=VALUE\n"
    "                    a version string: FileVersion, ProductVersion (dotted numbers,\n"
    "                    also the fixed numbers), ProductName, CompanyName,\n"
    "                    FileDescription, LegalCopyright, OriginalFilename,\n"
    "                    InternalName, Comments\n"
    "  --lsp             serve editors: the language server protocol on standard input\n"
    "                    and output, with the diagnostics of --check (docs/editors.md)\n"
    "  --run-as LEVEL    the rights the program asks for: invoker (default), highest, admin\n"
    "                    (in any case)\n"
    "  --list PROGRAM    show the entries of a program's archive, its version and icon\n"
    "  --check           only check the scripts: every problem as FILE:LINE:COL: error|warning:\n"
    "                    on standard error (exit 0 no error, 1 errors, 2 wrong command line);\n"
    "                    --add names count as FileInstall sources there too\n"
    "  --no-check        compile even when the check finds errors\n"
    "  --warnings-as-errors, -Werror\n"
    "                    a warning of the check counts as an error (exit 1)\n"
    "  --encoding CP     the code page UTF-8 scripts are stored in (default 1252);\n"
    "                    raw stores the bytes unchanged; --check takes it too\n"
    "\n"
    "Every compile checks the script first: errors stop it, warnings are shown.\n"
    "FileInstall sources are found relative to the script's directory.\n"
    "Every input must be a regular file: scripts up to 256 MiB, icons 4 MiB,\n"
    "runtimes 64 MiB, --add and FileInstall sources 1 GiB.\n"
    "Exit codes: 0 done, 1 failed (nothing written), 2 wrong command line.\n"
    "Every command, key name and error message: docs/reference.md.\n";

#ifdef _WIN32
constexpr char kSeparator = '\\';
// Windows takes both characters in a path, so both split one, while kSeparator alone is used for
// joining.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kSeparator = '/';
// Elsewhere a backslash is an ordinary character of a file name and must not split a path.
bool IsSeparator(char c) { return c == '/'; }
#endif

// Walks back to the last separator: "a/b.txt" gives "a", and "b.txt" gives an empty string, which
// JoinPath takes as the current directory.
std::string DirectoryOf(const std::string& path) {
    size_t at = path.size();
    while (at > 0 && !IsSeparator(path[at - 1]))
        --at;
    if (at == 0) return std::string();
    // For "/b.txt" the separator is the directory itself. Dropping it would leave an empty string
    // and turn the root into the current directory.
    if (at == 1) return path.substr(0, 1);  // the root
    return path.substr(0, at - 1);
}

// An empty directory adds nothing, so the name stays relative to the current directory. A
// directory that already ends in a separator, such as the root, does not get a second one.
std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (IsSeparator(directory.back())) return directory + name;
    return directory + kSeparator + name;
}

// A directory that happens to be called parvel.exe must not be taken for the runtime, so existence
// alone is not enough.
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFREG;
}

// Whether two paths name the same existing file.
std::string DefaultOutputFor(const std::string& script) {
    // Finds where the file name starts, so that a dot in a directory name is not taken for an
    // extension: in "dir.d/run" the dot is at 3 and the name starts at 6, which gives
    // "dir.d/run.exe".
    size_t nameStart = script.size();
    while (nameStart > 0 && !IsSeparator(script[nameStart - 1]))
        --nameStart;
    size_t dot = script.rfind('.');
    // The equal case is a name that begins with its only dot: ".setup" becomes ".setup.exe" and
    // not ".exe".
    if (dot == std::string::npos || dot <= nameStart) return script + ".exe";
    return script.substr(0, dot) + ".exe";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SizeColumn(uint32_t value) {
    // The largest 32-bit value has ten digits, so the column never grows past its width and the
    // text fits with its terminator.
    char text[16];
    snprintf(text, sizeof text, "%10u", unsigned(value));
    return text;
}

// Both method words fill ten characters, so with SizeColumn the sizes end at columns 22 and 34,
// under their headings in kTableHead. Change the widths in all three places together. The row ends
// in a newline, which ListProgram relies on.
std::string EntryRow(const EntryLayout& entry) {
    return std::string("  ") + (entry.compressed ? "compressed" : "stored    ") +
           SizeColumn(entry.storedSize) + "  " + SizeColumn(entry.fullSize) + "  " + entry.name +
           "\n";
}

const char kTableHead[] = "  method        stored        full  name\n";

struct Options {
    std::string script;
    std::string output;
    std::string runtime;
    std::string target;  // win32, win64 or empty (not given)
    std::vector<std::pair<std::string, std::string>> additions;  // name, path
    ResourceOptions resources;
    std::string encoding = "1252";
    bool noCheck = false;
    bool warningsAsErrors = false;
    SourceLocator locateSource = SourcePathFor;
};

int ListProgram(const std::string& path, std::string& out, std::string& err) {
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadBoundedFile(path, kMaxProgramBytes, file, reason)) {
        err += "parvelc: error: cannot read " + path + ": " + reason + "\n";
        return kExitFailed;
    }
    ArchiveListing listing;
    if (!ReadArchiveListing(file, listing, reason)) {
        err += "parvelc: error: " + path + ": " + reason + ". Is it a program made by parvelc?\n";
        return kExitFailed;
    }
    out += path + ": archive at offset " + std::to_string(listing.start) + ", header " +
           Quoted(listing.header) + ", " + std::to_string(listing.entries.size()) +
           (listing.entries.size() == 1 ? " entry\n" : " entries\n");
    out += kTableHead;
    std::vector<int> verdicts = RuntimeVerdicts(path, listing);
    bool unreadable = false;
    bool hasScript = false;
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        std::string row = EntryRow(listing.entries[i]);
        hasScript = hasScript || listing.entries[i].name == archive::kScriptEntryName;
        if (verdicts[i] != kArchiveOk) {
            row.pop_back();
            row += "   <- the program cannot read this entry (" +
                   std::string(ArchiveCodeText(verdicts[i])) + ", code " +
                   std::to_string(verdicts[i]) + ")\n";
            unreadable = true;
        }
        out += row;
    }
    out += DescribeProgramResources(file);
    if (!hasScript) {
        err += "parvelc: error: " + path + " carries no script (no entry " +
               Quoted(archive::kScriptEntryName) + "): the program cannot run.\n";
        return kExitFailed;
    }
    if (unreadable) {
        err += "parvelc: error: " + path +
               ": entries marked above cannot be read by the program. Compile it again.\n";
        return kExitFailed;
    }
    return kExitOk;
}

// A path from --runtime is taken as it is, without a look at the file; Compile reports it if it
// cannot be read. Otherwise the first candidate that is a regular file wins, so the order of the
// candidates decides.
bool FindRuntime(const Options& options, const std::string& selfPath, std::string& runtime,
                 std::string& err) {
    if (!options.runtime.empty()) {
        runtime = options.runtime;
        return true;
    }
    std::vector<std::string> candidates = DefaultRuntimeCandidates(selfPath, options.target);
    for (const std::string& candidate : candidates) {
        if (IsRegularFile(candidate)) {
            runtime = candidate;
            return true;
        }
    }
    err += "parvelc: error: no runtime found; looked for:\n";
    for (const std::string& candidate : candidates)
        err += "  " + candidate + "\n";
    err +=
        "Give the runtime with --runtime FILE (parvel.exe of a Windows build), or\n"
        "install both runtimes beside parvelc (tools/install.sh PREFIX).\n";
    return false;
}

// What a compile gathers on its way: the files it read (the output may
// replace none of them), the runtime, and the archive's entries.
struct CompileJob {
    explicit CompileJob(const Options& given) : options(given) {}
    const Options& options;
    std::string output;
    std::string runtimePath;
    std::vector<uint8_t> program;
    std::vector<uint8_t> scriptBytes;
    std::string asWritten;  // the script as written when encoding may change it
    PreparedText encoded;
    std::vector<std::string> inputs;
    std::vector<ArchiveEntry> entries;
    std::set<std::string> names;
    bool failed = false;  // an entry could not be had: go on to report every one
};

// Reads and checks the script. A UTF-8 script is stored in the code page;
// so are the names it asks the archive for, and an --add name (given as
// the script spells it) must be stored the same way to be found. Only text
// beyond ASCII can change: only then is the text as written kept (for the
// source names).
bool ReadScript(CompileJob& job, std::string& err) {
    const std::string& scriptPath = job.options.script;
    std::string reason;
    if (!ReadBoundedFile(scriptPath, kMaxScriptBytes, job.scriptBytes, reason)) {
        err += "parvelc: error: cannot read the script " + scriptPath + ": " + reason + "\n";
        return false;
    }
    const std::vector<uint8_t>& bytes = job.scriptBytes;
    if (std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b >= 0x80; }))
        job.asWritten.assign(bytes.begin(), bytes.end());
    return PrepareScript(scriptPath, job.scriptBytes, job.options.encoding, job.options.noCheck,
                         err, &job.encoded, job.options.warningsAsErrors);
}

// Reads the runtime and cuts off what a program made from it must not
// carry: a signature, an archive.
bool ReadRuntime(CompileJob& job, const std::string& selfPath, std::string& out, std::string& err) {
    if (!FindRuntime(job.options, selfPath, job.runtimePath, err)) return false;
    const std::string& runtimePath = job.runtimePath;
    std::vector<uint8_t>& program = job.program;
    std::string reason;
    if (!ReadBoundedFile(runtimePath, kMaxRuntimeBytes, program, reason)) {
        err += "parvelc: error: cannot read the runtime " + runtimePath + ": " + reason +
               ". Give another with --runtime FILE.\n";
        return false;
    }
    if (program.empty()) {
        err += "parvelc: error: the runtime " + runtimePath +
               " is empty. Give another with --runtime FILE.\n";
        return false;
    }
    if (program.size() < 2 || program[0] != 'M' || program[1] != 'Z') {
        err += "parvelc: error: the runtime " + runtimePath +
               " is not a Windows program (no MZ header). Give another with --runtime FILE.\n";
        return false;
    }
    ImageTail tail;
    if (!CutToImage(program, tail, reason)) {
        err += "parvelc: error: the runtime " + runtimePath + " is damaged: " + reason +
               ". Give another with --runtime FILE.\n";
        return false;
    }
    const std::string note = "note: the runtime " + runtimePath;
    if (tail.signature) {
        out += note +
               " is signed; its signature is removed, as the program would break it (sign the "
               "program instead)\n";
    } else if (tail.directory) {
        out += note +
               " has a security directory that names no signature at its end; it is "
               "cleared\n";
    }
    uint32_t oldArchive = 0;
    if (tail.archive) {
        out += note + " already carries an archive; the new one replaces it\n";
    } else if (HasArchive(program, &oldArchive)) {  // a file that is no PE file
        program.resize(oldArchive);
        out += note + " already carries an archive; the new one replaces it\n";
    }
    if (tail.bytes > 0) {
        out +=
            note + ": the " + std::to_string(tail.bytes) + " bytes behind its image are cut off\n";
    }
    job.inputs = {job.options.script, runtimePath};
    return true;
}

// Puts the icon, the version strings and the requested level into the
// program's resources.
bool ApplyResources(CompileJob& job, std::string& err) {
    ResourceOptions resources = job.options.resources;
    std::string reason;
    if (!resources.iconPath.empty() &&
        !ReadBoundedFile(resources.iconPath, kMaxIconBytes, resources.iconFile, reason)) {
        err += "parvelc: error: --icon: cannot read " + resources.iconPath + ": " + reason +
               ". No program written.\n";
        return false;
    }
    if (!resources.iconPath.empty()) job.inputs.push_back(resources.iconPath);
    if (resources.Any() && !ApplyResourceOptions(job.program, resources, reason)) {
        err += "parvelc: error: " + reason + ". No program written.\n";
        return false;
    }
    return true;
}

// The entries given with --add, their names stored as the script's are.
void CollectAdditions(CompileJob& job, std::string& err) {
    job.entries.push_back({archive::kScriptEntryName, {}, std::string()});  // filled after the scan
    job.names.insert(archive::kScriptEntryName);
    std::string reason;
    for (const auto& addition : job.options.additions) {
        ArchiveEntry entry;
        entry.name = addition.first;
        if (job.encoded.converted) {
            EncodedScript name = EncodeScript(addition.first, job.options.encoding);
            if (!name.unfit.empty()) {
                err += "parvelc: error: --add " + addition.first +
                       ": the name has a character that the script's code page lacks\n";
                job.failed = true;
                continue;
            }
            entry.name = name.text;
        }
        if (!ReadBoundedFile(addition.second, kMaxEntryBytes, entry.data, reason)) {
            err += "parvelc: error: --add " + addition.first + "=" + addition.second +
                   ": cannot read " + addition.second + ": " + reason + "\n";
            job.failed = true;
            continue;
        }
        job.inputs.push_back(addition.second);
        job.names.insert(entry.name);
        job.entries.push_back(std::move(entry));
    }
}

// The source files go by the names as the script's file spells them: a
// UTF-8 script's names are UTF-8, as this system's file names are. (On
// Windows the file calls take names in the code page: the stored ones.)
std::vector<std::string> SpelledSourceNames(const CompileJob& job, const ScanResult& scan) {
    std::vector<std::string> spelled;
    for (const FileInstallReference& reference : scan.files)
        spelled.push_back(reference.name);
#ifdef _WIN32
    (void)job;
#else
    if (job.encoded.converted) {
        const std::string& asWritten = job.asWritten;
        ScanResult written =
            ScanFileInstalls(job.encoded.bomDropped ? asWritten.substr(3) : asWritten);
        bool aligned = written.files.size() == scan.files.size();
        for (size_t i = 0; aligned && i < scan.files.size(); ++i)
            aligned = written.files[i].line == scan.files[i].line;
        for (size_t i = 0; aligned && i < scan.files.size(); ++i)
            spelled[i] = written.files[i].name;
    }
#endif
    return spelled;
}

// The script's entry and the sources its FileInstall lines name.
void CollectFileInstalls(CompileJob& job, std::string& err) {
    const std::string& scriptPath = job.options.script;
    const std::vector<uint8_t>& bytes = job.scriptBytes;
    ScanResult scan = ScanFileInstalls(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::vector<std::string> spelled = SpelledSourceNames(job, scan);
    job.entries[0].data.swap(job.scriptBytes);  // the script is held once
    for (const ScanMessage& warning : scan.warnings) {
        err +=
            scriptPath + ":" + std::to_string(warning.line) + ": warning: " + warning.text + "\n";
    }
    for (const ScanMessage& error : scan.errors) {
        err += scriptPath + ":" + std::to_string(error.line) + ": error: " + error.text + "\n";
        job.failed = true;
    }
    const std::string scriptDirectory = DirectoryOf(scriptPath);
    std::string reason;
    for (size_t i = 0; i < scan.files.size(); ++i) {
        const FileInstallReference& reference = scan.files[i];
        if (job.names.count(reference.name)) continue;  // stored once, by its first source
        ArchiveEntry entry;
        entry.name = reference.name;
        std::string source = job.options.locateSource(scriptDirectory, spelled[i]);
        if (!ReadBoundedFile(source, kMaxEntryBytes, entry.data, reason)) {
            err += scriptPath + ":" + std::to_string(reference.line) + ": error: FileInstall " +
                   "source " + Quoted(spelled[i]) + ": cannot read " + source + ": " + reason +
                   ". Put the file there, or give it with --add " + Quoted(spelled[i] + "=PATH") +
                   ".\n";
            job.failed = true;
            job.names.insert(reference.name);  // one message per name
            continue;
        }
        job.inputs.push_back(source);
        job.names.insert(entry.name);
        job.entries.push_back(std::move(entry));
    }
}

// Appends the archive and writes the program in place of the output.
bool WriteProgram(CompileJob& job, std::string& out, std::string& err) {
    std::string reason;
    if (!OutputIsReplaceable(job.output, job.inputs, reason)) {
        err += "parvelc: error: " + reason + " No program written.\n";
        return false;
    }
    std::vector<uint8_t>& program = job.program;
    const size_t runtimeSize = program.size();
    std::vector<EntryLayout> layout;
    if (!AppendArchive(program, kHeaderString, job.entries, &layout, reason)) {
        err += "parvelc: error: " + reason + ". No program written.\n";
        return false;
    }
    UpdateChecksum(program);
    if (!WriteFileReplacing(job.output, program, reason)) {
        err += "parvelc: error: " + reason + ". No program written.\n";
        return false;
    }
    out += "wrote " + job.output + ": " + std::to_string(program.size()) + " bytes (runtime " +
           job.runtimePath + ", " + std::to_string(runtimeSize) + " bytes; archive " +
           std::to_string(program.size() - runtimeSize) + " bytes)\n";
    out += kTableHead;
    for (const EntryLayout& entry : layout)
        out += EntryRow(entry);
    return true;
}

int Compile(const Options& options, const std::string& selfPath, std::string& out,
            std::string& err) {
    CompileJob job(options);
    job.output = options.output.empty() ? DefaultOutputFor(options.script) : options.output;
    if (!ReadScript(job, err) || !ReadRuntime(job, selfPath, out, err) ||
        !ApplyResources(job, err)) {
        return kExitFailed;
    }
    CollectAdditions(job, err);
    CollectFileInstalls(job, err);
    if (job.failed) {
        err += "parvelc: no program written.\n";
        return kExitFailed;
    }
    return WriteProgram(job, out, err) ? kExitOk : kExitFailed;
}

// Returns the exit code, so a caller can report and leave in one statement.
int UsageError(const std::string& message, std::string& err) {
    err += "parvelc: " + message + "\nRun 'parvelc --help' for the usage.\n";
    return kExitUsage;
}

}  // namespace

// Lists places in order of preference without testing whether they exist. For "/opt/bin/parvelc"
// and win64 they are "/opt/bin/win64/parvel.exe", "/opt/bin/../share/parvel/win64/parvel.exe" and
// "/opt/bin/../../win64/parvel.exe".
std::vector<std::string> DefaultRuntimeCandidates(const std::string& selfPath,
                                                  const std::string& target) {
    std::vector<std::string> candidates;
    std::string directory = DirectoryOf(selfPath);
    std::string here = directory.empty() ? "." : directory;
    std::string up = JoinPath(here, "..");
    // Every place is relative to parvelc's own file: nothing of the machine
    // that built it is compiled in.
    if (target.empty()) {
        // These two files do not tell which target they are for, so they are tried only when no
        // target was asked for.
        candidates.push_back(JoinPath(directory, "parvel.exe"));
        candidates.push_back(JoinPath(up, "parvel.exe"));
    }
    // Without --target the remaining places are searched for win32, the default named in the usage
    // text.
    const std::string name = target.empty() ? "win32" : target;
    candidates.push_back(JoinPath(JoinPath(here, name), "parvel.exe"));
    candidates.push_back(
        JoinPath(JoinPath(JoinPath(JoinPath(up, "share"), "parvel"), name), "parvel.exe"));
    candidates.push_back(JoinPath(JoinPath(JoinPath(up, ".."), name), "parvel.exe"));
    return candidates;
}

int RunParvelc(const std::vector<std::string>& args, const std::string& selfPath, std::string& out,
               std::string& err, SourceLocator locateSource) {
    if (args.empty()) return UsageError("no script given.", err);
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "/?") {
        out += kUsage;
        return kExitOk;
    }
    if (args[0] == "--version") {
        out += "parvelc " PARVEL_VERSION "\n";
        return kExitOk;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--check") continue;
        std::vector<std::string> rest = args;
        rest.erase(rest.begin() + long(i));
        return RunCheck(rest, out, err);
    }
    if (args[0] == "--list") {
        if (args.size() != 2) return UsageError("--list takes exactly one program file.", err);
        return ListProgram(args[1], out, err);
    }
    Options options;
    if (locateSource != nullptr) options.locateSource = locateSource;
    std::set<std::string> addedNames;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool takesValue = arg == "-o" || arg == "--runtime" || arg == "--add" || arg == "--icon" ||
                          arg == "--version-info" || arg == "--run-as" || arg == "--encoding" ||
                          arg == "--target";
        if (takesValue && i + 1 >= args.size()) {
            return UsageError(arg + " needs a value.", err);
        }
        if (arg == "-o") {
            options.output = args[++i];
        } else if (arg == "--runtime") {
            options.runtime = args[++i];
        } else if (arg == "--encoding") {
            options.encoding = NormalEncodingName(args[++i]);
            if (!IsKnownEncoding(options.encoding))
                return UsageError("--encoding " + Quoted(options.encoding) + " is not a code page.",
                                  err);
        } else if (arg == "--no-check") {
            options.noCheck = true;
        } else if (IsWarningsAsErrors(arg)) {
            options.warningsAsErrors = true;
        } else if (arg == "--target") {
            options.target = args[++i];
            if (options.target != "win32" && options.target != "win64") {
                return UsageError(
                    "--target takes win32 or win64, not " + Quoted(options.target) + ".", err);
            }
        } else if (arg == "--add") {
            const std::string& value = args[++i];
            size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
                return UsageError("--add " + Quoted(value) + " is not NAME=PATH.", err);
            }
            std::string name = value.substr(0, equals);
            if (name == archive::kScriptEntryName) {
                return UsageError("--add: the name " + Quoted(name) + " belongs to the script.",
                                  err);
            }
            if (name.size() > archive::kMaxNameLength) {
                return UsageError("--add: the name " + Quoted(name) + " is longer than " +
                                      std::to_string(archive::kMaxNameLength) + " characters.",
                                  err);
            }
            if (!addedNames.insert(name).second) {
                return UsageError("--add: the name " + Quoted(name) + " is given twice.", err);
            }
            options.additions.push_back({name, value.substr(equals + 1)});
        } else if (arg == "--icon") {
            options.resources.iconPath = args[++i];
            if (options.resources.iconPath.empty())
                return UsageError("--icon needs a file name, not \"\".", err);
        } else if (arg == "--version-info") {
            VersionSetting setting;
            std::string problem;
            if (!ParseVersionSetting(args[++i], setting, problem)) {
                return UsageError("--version-info: " + problem + ".", err);
            }
            options.resources.versionInfo.push_back(setting);
        } else if (arg == "--run-as") {
            std::string problem;
            if (!ParseRunAs(args[++i], problem)) return UsageError(problem, err);
            options.resources.runAs = args[i];
        } else if (arg == "--help" || arg == "--version" || arg == "--list") {
            return UsageError(arg + " stands alone.", err);
        } else if (!arg.empty() && arg[0] == '-') {
            return UsageError("unknown option " + Quoted(arg) + ".", err);
        } else if (options.script.empty()) {
            options.script = arg;
        } else {
            return UsageError("more than one script given (" + Quoted(options.script) + " and " +
                                  Quoted(arg) + ").",
                              err);
        }
    }
    if (options.script.empty()) return UsageError("no script given.", err);
    if (!options.runtime.empty() && !options.target.empty()) {
        return UsageError("--runtime and --target both name the runtime; give one of them.", err);
    }
    return Compile(options, selfPath, out, err);
}

}  // namespace parvelc
