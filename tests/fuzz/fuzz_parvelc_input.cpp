// Fuzz target: parvelc's input side. Each input is a script, then lines
// that place small files in a fresh sandbox of the sim and give options:
//
//   SCRIPT TEXT
//   #### file NAME [xCOUNT]   the bytes up to the next "\n#### " are the
//                             file NAME, COUNT times over (at most 16
//                             files of 256 KiB together)
//   #### add NAME=FILE        --add NAME=FILE
//   #### output NAME          -o NAME (out.exe when not given)
//   #### check                the compile's check runs (--no-check otherwise)
//   #### encoding CP          --encoding CP
//   #### version KEY=VALUE    --version-info KEY=VALUE
//   #### run-as LEVEL         --run-as LEVEL
//   #### icon NAME            --icon NAME
//
// Every NAME and FILE is a path of the sim (drives, backslashes), relative
// to C:\script, where the script is; the runtime is a stand-in image at
// C:\runtime\parvel.exe. FileInstall sources are looked for the same way,
// so the compile reads and writes nothing outside the sandbox, whatever
// the names (absolute Linux paths and .. chains stay inside).
//
// Whatever the input, parvelc must not crash and must end with 0, 1 or 2.
// A compile that fails changes no file of the sandbox; one that succeeds
// changes nothing but its output, and the runtime's reader (ScriptArchive)
// gives back exactly the entries parvelc lists: the script as parvelc
// stores it (an ASCII script byte for byte), every --add file and every
// FileInstall source byte for byte.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "format/archive_format.h"
#include "package/script_archive.h"
#include "platform/sim/sim.h"
#include "tests/unit/pe_fixtures.h"
#include "tools/parvelc/archive_listing.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/resource_tree.h"
#include "tools/parvelc/script_check.h"
#include "tools/parvelc/script_scan.h"
#include "tools/parvelc/text_encoding.h"

namespace {

constexpr char kScriptDir[] = "C:\\script";
constexpr char kScriptPath[] = "C:\\script\\fuzz.aut";
constexpr char kRuntimePath[] = "C:\\runtime\\parvel.exe";
constexpr size_t kMaxFiles = 16;
constexpr size_t kMaxFileBytes = 256 * 1024;  // all files together

struct Input {
    std::string script;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::vector<std::string> adds;                           // NAME=FILE as written
    std::string output = "out.exe";
    std::string encoding = "1252";
    bool check = false;
    std::vector<std::string> options;  // further words
    std::string icon;                  // empty: none given
};

[[noreturn]] void Fail(const std::string& what, const std::string& err) {
    fprintf(stderr, "parvelc input: %s\n%s", what.c_str(), err.c_str());
    abort();
}

// A node of a version resource: length, value length, type, UTF-16 key,
// value, children, each on a 4-byte boundary.
struct VersionNode {
    std::string key;
    uint16_t type;               // 0 binary, 1 text
    std::vector<uint8_t> value;  // text as UTF-16 with its terminator
    std::vector<VersionNode> children;
};

void WriteVersionNode(std::vector<uint8_t>& out, const VersionNode& node) {
    out.resize((out.size() + 3) & ~size_t(3), 0);
    size_t at = out.size();
    out.resize(at + 6, 0);
    size_t valueLength = node.type == 1 ? node.value.size() / 2 : node.value.size();
    out[at + 2] = uint8_t(valueLength);
    out[at + 3] = uint8_t(valueLength >> 8);
    out[at + 4] = uint8_t(node.type);
    for (char c : node.key) {
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
    out.resize((out.size() + 3) & ~size_t(3), 0);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children)
        WriteVersionNode(out, child);
    size_t length = out.size() - at;
    out[at] = uint8_t(length);
    out[at + 1] = uint8_t(length >> 8);
}

std::vector<uint8_t> Utf16(const std::string& text) {
    std::vector<uint8_t> out;
    for (char c : text) {
        out.push_back(uint8_t(c));
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// The runtime's stand-in: DOS and PE headers and one section, .rsrc, with
// a manifest and a version resource, so that the resource options have
// something to rebuild.
std::string RuntimeStandIn() {
    using pe_fixtures::kOptionalAt;
    using pe_fixtures::kPeAt;
    using pe_fixtures::Put16;
    using pe_fixtures::Put32;
    std::vector<uint8_t> fixed(52, 0);
    Put32(fixed, 0, 0xFEEF04BD);
    Put32(fixed, 4, 0x00010000);
    VersionNode version{"VS_VERSION_INFO", 0, fixed, {}};
    VersionNode table{"040904B0", 1, {}, {{"ProductName", 1, Utf16("Parvel"), {}}}};
    version.children.push_back({"StringFileInfo", 1, {}, {table}});
    version.children.push_back({"VarFileInfo", 1, {}, {{"Translation", 0, {9, 4, 0xB0, 4}, {}}}});
    parvelc::Resource versionResource;
    versionResource.type = parvelc::NumberKey(parvelc::kVersionType);
    versionResource.name = parvelc::NumberKey(1);
    versionResource.language = 0x409;
    WriteVersionNode(versionResource.data, version);
    parvelc::Resource manifest;
    manifest.type = parvelc::NumberKey(parvelc::kManifestType);
    manifest.name = parvelc::NumberKey(1);
    manifest.language = 0x409;
    const std::string xml =
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
        "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>"
        "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
        "</requestedPrivileges></security></trustInfo></assembly>";
    manifest.data.assign(xml.begin(), xml.end());
    std::vector<uint8_t> rsrc = parvelc::BuildResourceSection({manifest, versionResource}, 0x1000);
    const uint32_t rawSize = uint32_t((rsrc.size() + 511) & ~size_t(511));

    std::string text = pe_fixtures::PeStandIn(512);
    pe_fixtures::Bytes image(text.begin(), text.end());
    Put16(image, kPeAt + 6, 1);            // one section
    Put32(image, kOptionalAt + 32, 4096);  // section alignment
    Put32(image, kOptionalAt + 36, 512);   // file alignment
    Put32(image, kOptionalAt + 56, 0x1000 + ((rawSize + 4095) & ~uint32_t(4095)));
    Put32(image, kOptionalAt + 96 + 2 * 8, 0x1000);  // the resource directory
    Put32(image, kOptionalAt + 96 + 2 * 8 + 4, uint32_t(rsrc.size()));
    const size_t section = kOptionalAt + 224;
    for (size_t i = 0; i < 40; ++i)
        image[section + i] = 0;
    memcpy(image.data() + section, ".rsrc", 5);
    Put32(image, section + 8, uint32_t(rsrc.size()));  // virtual size
    Put32(image, section + 12, 0x1000);                // virtual address
    Put32(image, section + 16, rawSize);
    Put32(image, section + 20, 512);  // raw offset
    Put32(image, section + 36, 0x40000040);
    rsrc.resize(rawSize, 0);
    image.insert(image.end(), rsrc.begin(), rsrc.end());
    return std::string(image.begin(), image.end());
}

// The Linux path of a sim path in the sandbox, relative to C:\script.
std::string Mapped(const std::string& path) {
    if (!sim::SandboxActive()) Fail("a path mapped with no sandbox open", "");
    return sim::SandboxMapPath(path.c_str());
}

// The locator parvelc is given: a FileInstall source is a sim path too.
std::string LocateInSandbox(const std::string&, const std::string& name) { return Mapped(name); }

// A file's count: "x12" at the end of the directive.
size_t TakeCount(std::string* name) {
    size_t space = name->rfind(' ');
    if (space == std::string::npos || space + 2 > name->size() || (*name)[space + 1] != 'x') {
        return 1;
    }
    size_t count = 0;
    for (size_t i = space + 2; i < name->size(); ++i) {
        if ((*name)[i] < '0' || (*name)[i] > '9') return 1;
        count = count * 10 + size_t((*name)[i] - '0');
        if (count > kMaxFileBytes) count = kMaxFileBytes;
    }
    name->resize(space);
    return count;
}

Input Parse(const std::string& text) {
    Input input;
    static const std::string kMark = "\n#### ";
    size_t at = text.compare(0, 5, "#### ") == 0 ? 0 : text.find(kMark);
    input.script = text.substr(0, at);
    size_t total = 0;
    while (at != std::string::npos) {
        size_t start = at + (at == 0 && text.compare(0, 5, "#### ") == 0 ? 5 : kMark.size());
        size_t lineEnd = text.find('\n', start);
        std::string line =
            text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        size_t next = lineEnd == std::string::npos ? std::string::npos : text.find(kMark, lineEnd);
        std::string body;
        if (lineEnd != std::string::npos) {
            body = text.substr(lineEnd + 1,
                               next == std::string::npos ? std::string::npos : next - lineEnd - 1);
        }
        at = next;
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "file" && input.files.size() < kMaxFiles) {
            size_t count = TakeCount(&value);
            std::string bytes;
            for (size_t i = 0; i < count && total + body.size() <= kMaxFileBytes; ++i) {
                bytes += body;
                total += body.size();
            }
            input.files.push_back({value, bytes});
        } else if (word == "add") {
            input.adds.push_back(value);
        } else if (word == "output") {
            input.output = value;
        } else if (word == "check") {
            input.check = true;
        } else if (word == "encoding") {
            input.encoding = value;
        } else if (word == "version") {
            input.options.push_back("--version-info");
            input.options.push_back(value);
        } else if (word == "run-as") {
            input.options.push_back("--run-as");
            input.options.push_back(value);
        } else if (word == "icon") {
            input.icon = value;
        }
    }
    return input;
}

bool ReadFile(const std::string& linuxPath, std::string* bytes) {
    bytes->clear();
    FILE* f = fopen(linuxPath.c_str(), "rb");
    if (f == nullptr) return false;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->append(chunk, n);
    bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The entries the program must hold, in parvelc's order: the script, the
// --add files, then each FileInstall source by its first reference. When a
// UTF-8 script is stored in the code page, --add names are stored the same
// way, and a source file goes by its name as the script's file spells it.
std::vector<std::pair<std::string, std::string>> ExpectedEntries(
    const std::vector<std::string>& addValues, const std::string& script, const std::string& stored,
    const std::string& encoding) {
    parvelc::EncodedScript encoded = parvelc::EncodeScript(script, encoding);
    std::vector<std::pair<std::string, std::string>> entries;
    std::set<std::string> names;
    entries.push_back({archive::kScriptEntryName, stored});
    names.insert(archive::kScriptEntryName);
    for (const std::string& value : addValues) {
        size_t equals = value.find('=');
        std::string name = value.substr(0, equals);
        if (encoded.converted) name = parvelc::EncodeScript(name, encoding).text;
        std::string bytes;
        if (!ReadFile(value.substr(equals + 1), &bytes)) Fail("an --add file went away", "");
        entries.push_back({name, bytes});
        names.insert(name);
    }
    std::vector<parvelc::FileInstallReference> references = parvelc::ScanFileInstalls(stored).files;
    std::vector<parvelc::FileInstallReference> spelled = references;
    if (encoded.converted) {
        spelled = parvelc::ScanFileInstalls(encoded.bomDropped ? script.substr(3) : script).files;
        bool aligned = spelled.size() == references.size();
        for (size_t i = 0; aligned && i < spelled.size(); ++i)
            aligned = spelled[i].line == references[i].line;
        if (!aligned) spelled = references;
    }
    for (size_t i = 0; i < references.size(); ++i) {
        if (!names.insert(references[i].name).second) continue;
        std::string bytes;
        if (!ReadFile(Mapped(spelled[i].name), &bytes)) Fail("a FileInstall source went away", "");
        entries.push_back({references[i].name, bytes});
    }
    return entries;
}

void CheckProgram(const Input& input, const std::vector<std::string>& addValues,
                  const std::string& script, const std::string& err) {
    std::string program;
    if (!ReadFile(Mapped(input.output), &program)) Fail("no program after exit code 0", err);
    parvelc::CheckOptions options;
    options.encoding = input.encoding;
    std::string stored = parvelc::CheckScript(script, options).stored;
    if (IsAscii(script) && stored != script) Fail("an ASCII script was not stored as it is", err);
    std::vector<std::pair<std::string, std::string>> expected =
        ExpectedEntries(addValues, script, stored, input.encoding);

    parvelc::ArchiveListing listing;
    std::string reason;
    std::vector<uint8_t> bytes(program.begin(), program.end());
    if (!parvelc::ReadArchiveListing(bytes, listing, reason)) Fail("unlisted: " + reason, err);
    if (listing.entries.size() != expected.size()) Fail("the entries are not the ones put in", err);
    for (size_t i = 0; i < expected.size(); ++i) {
        if (listing.entries[i].name != expected[i].first) Fail("entry names differ", err);
    }

    // The runtime's reader, on the sim's file calls: the same sandbox path.
    std::string windowsOutput = input.output;
    ScriptArchive archive;
    if (archive.Open(windowsOutput.c_str()) != kArchiveOk) Fail("the reader refuses it", err);
    for (const auto& entry : expected) {
        uint8_t* block = nullptr;
        uint32_t size = 0;
        int code = archive.ExtractToMemory(entry.first.c_str(), &block, &size);
        // A name with a zero byte can never be asked for; the rest must come back.
        if (entry.first.find('\0') != std::string::npos) {
            free(block);
            continue;
        }
        if (code != kArchiveOk) Fail("entry " + entry.first + " cannot be read", err);
        if (size != entry.second.size() || memcmp(block, entry.second.data(), size) != 0) {
            Fail("entry " + entry.first + " reads back other bytes", err);
        }
        free(block);
    }
    archive.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input = Parse(std::string(reinterpret_cast<const char*>(data), size));
    sim::Reset();
    std::string error;
    if (!sim::OpenSandbox(&error)) Fail("no sandbox: " + error, "");
    sim::SetCurrentDir(kScriptDir);
    sim::PutSandboxFile(kRuntimePath, RuntimeStandIn());
    sim::PutSandboxFile(kScriptPath, input.script);
    for (const auto& file : input.files)
        sim::PutSandboxFile(file.first.c_str(), file.second);
    std::string script;
    ReadFile(Mapped(kScriptPath), &script);  // a file of the input may have replaced it

    std::vector<std::string> args = {
        Mapped(kScriptPath),  "-o",         Mapped(input.output), "--runtime",
        Mapped(kRuntimePath), "--encoding", input.encoding};
    if (!input.check) args.push_back("--no-check");
    std::vector<std::string> addValues;
    for (const std::string& add : input.adds) {
        size_t equals = add.find('=');
        std::string value = add;
        if (equals != std::string::npos && equals > 0 && equals + 1 < add.size())
            value = add.substr(0, equals) + "=" + Mapped(add.substr(equals + 1));
        args.push_back("--add");
        args.push_back(value);
        addValues.push_back(value);
    }
    args.insert(args.end(), input.options.begin(), input.options.end());
    if (!input.icon.empty()) {
        args.push_back("--icon");
        args.push_back(Mapped(input.icon));
    }

    sim::MarkSandboxStart();
    std::string out, err;
    int code = parvelc::RunParvelc(args, Mapped("C:\\bin\\parvelc"), out, err, LocateInSandbox);
    std::vector<sim::FileChange> changes = sim::SandboxChanges();
    if (code != parvelc::kExitOk && code != parvelc::kExitFailed && code != parvelc::kExitUsage)
        Fail("exit code " + std::to_string(code), err);
    if (code != parvelc::kExitOk) {
        if (!changes.empty()) Fail("a failed compile changed " + changes[0].path, err);
        if (err.empty()) Fail("a failed compile says nothing", err);
    } else {
        if (changes.size() != 1 || Mapped(changes[0].path) != Mapped(input.output))
            Fail("a compile changed more than its output", err);
        CheckProgram(input, addValues, script, err);
    }
    sim::CloseSandbox(false);
    return 0;
}
