// The archive writer and the parvelc command: the written bytes against an
// encoding worked out here independently, round trips through the runtime's
// ScriptArchive, the stored-or-compressed choice, FileInstall scanning, and
// the command's errors, --add and --list.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/archive_format.h"
#include "package/script_archive.h"
#include "parvel_version.h"
#include "platform/sim/sim.h"
#include "tests/temp_dir.h"
#include "tools/parvelc/archive_listing.h"
#include "tools/parvelc/archive_writer.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/compressor.h"
#include "tools/parvelc/output_guard.h"
#include "tools/parvelc/script_scan.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Takes the characters byte for byte and adds no terminator, so the size of the result is the
// length of the text.
Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The scrambling worked out from its definition, apart from the runtime's.
Bytes Scrambled(const Bytes& data, uint32_t seed) {
    Bytes out = data;
    uint32_t state = seed;
    for (uint8_t& byte : out) {
        // The unsigned product wraps modulo 2^32, and the generator relies on that. The state
        // advances before each byte, so even the first byte is not masked with the seed itself.
        state = state * 214013u + 2531011u;
        // Only bits 16 to 23 of the state reach the byte. Because this is an XOR, running the
        // function again with the same seed gives the plain data back.
        byte ^= uint8_t((state >> 16) & 0x7FFF);
    }
    return out;
}

// The lowest byte comes first whatever the host's byte order: 16 gives 10 00 00 00 in hex.
Bytes LittleEndian(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Works on real files in a directory of its own. Write lays out scripts, sources and runtimes, Run
// calls the command in this process with its output caught in strings, and Extract reads the
// result back through the runtime's reader. A mistake shared by parvelc's writer and its listing
// thus still shows up.
class ParvelcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::Reset();
        runtime_ = Write("parvel.exe", FromText("MZ runtime image"));
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = PathOf(name);
        // Creates the parent directories as well, so a test can name a file such as
        // "src/data/readme.txt" without preparing its folders.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string Write(const std::string& name, const std::string& text) {
        return Write(name, FromText(text));
    }

    // A file that cannot be opened reads as empty, so a test that must tell missing from empty
    // checks the exit code or fs::exists too.
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs parvelc with `args`; its exit code, with out_ and err_ holding its output.
    int Run(const std::vector<std::string>& args, const std::string& self = "") {
        out_.clear();
        err_.clear();
        return parvelc::RunParvelc(args, self.empty() ? PathOf("bin/parvelc") : self, out_, err_);
    }

    // Extracts `name` from the program at `path` with the runtime's reader.
    int Extract(const std::string& path, const std::string& name, Bytes* content) {
        ScriptArchive archive;
        int result = archive.Open(path.c_str());
        if (result == kArchiveOk) {
            uint8_t* block = nullptr;
            uint32_t size = 0;
            result = archive.ExtractToMemory(name.c_str(), &block, &size);
            if (result == kArchiveOk) {
                content->assign(block, block + size);
                free(block);
            }
        }
        archive.Close();
        return result;
    }

    // Lists directories as well as files, at every depth. The tests that compare the count must
    // include each folder they made.
    std::vector<std::string> FilesInDirectory() const {
        std::vector<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(dir_))
            names.push_back(item.path().string());
        return names;
    }

    // Must be declared before dir_: members are initialized in the order of their declaration, and
    // dir_ takes its value from temp_.Path().
    TempDir temp_{"parvelc-test"};
    const std::string dir_ = temp_.Path();
    std::string runtime_;
    std::string out_;
    std::string err_;
};

// Builds the whole expected program by hand, field by field, so a change in the order, the masks
// or the seeds of the format fails here even if the writer and the reader change together.
TEST_F(ParvelcTest, ArchiveBytesFollowTheFormat) {
    const Bytes runtime = FromText("RUNTIME!");
    parvelc::ArchiveEntry entry{"a.txt", FromText("hello"), "x"};
    Bytes program = runtime;
    std::string error;
    ASSERT_TRUE(parvelc::AppendArchive(program, "Parvel 2.64", {entry}, nullptr, error)) << error;

    Bytes expected = runtime;
    Append(expected, Bytes(archive::kSignature, archive::kSignature + 16));
    expected.push_back(1);
    // Lengths are stored XORed with a mask, and each string is then scrambled with a seed made
    // from its own length. A reader must therefore have the length before it can make out the
    // text; here it is 11, for "Parvel 2.64".
    Append(expected, LittleEndian(11 ^ archive::kHeaderLengthMask));
    Append(expected, Scrambled(FromText("Parvel 2.64"), 11 + archive::kHeaderConstant));
    Append(expected, Scrambled(FromText("FILE"), archive::kTagSeed));
    Append(expected, LittleEndian(5 ^ archive::kNameLengthMask));
    Append(expected, Scrambled(FromText("a.txt"), 5 + archive::kNameConstant));
    Append(expected, LittleEndian(1 ^ archive::kAuxLengthMask));
    Append(expected, Scrambled(FromText("x"), 1 + archive::kAuxConstant));
    expected.push_back(0);  // five bytes do not compress
    // The stored size and the full size, in that order. They are equal because the entry is not
    // compressed.
    Append(expected, LittleEndian(5 ^ archive::kSizeMask));
    Append(expected, LittleEndian(5 ^ archive::kSizeMask));
    int32_t headerSum = 0;
    for (char c : std::string("Parvel 2.64"))
        headerSum += int8_t(c);
    // The seed for the data depends on the header string through its sum, so the same content is
    // written as other bytes under another header.
    Append(expected, Scrambled(FromText("hello"), uint32_t(headerSum) + archive::kDataConstant));
    // The last four bytes give the offset where the archive starts, which is the length of the
    // runtime before it, 8 for "RUNTIME!". In this program they follow the last entry directly,
    // with no end mark between.
    Append(expected, LittleEndian(8));
    EXPECT_EQ(program, expected);
}

TEST_F(ParvelcTest, HeaderSumTakesBytesAsSigned) {
    // The letters of "Parvel" add up to 618, the space brings 32 and "2.64" brings 202, together
    // 852. Bytes from 0x80 up count as negative, which changes the seed of the entry data, so the
    // writer and the reader must agree on it.
    EXPECT_EQ(parvelc::HeaderSum("Parvel 2.64"), 852);
    EXPECT_EQ(parvelc::HeaderSum(std::string("\x80\xFF\x01", 3)), -128 - 1 + 1);
    EXPECT_EQ(parvelc::HeaderSum(""), 0);
}

TEST_F(ParvelcTest, EntriesRoundTripThroughTheRuntimeReader) {
    // A fixed seed gives the same noise in every run, so whether it compresses cannot change from
    // one run to the next.
    std::mt19937 random(1);
    Bytes noise(5000);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "Send, line " + std::to_string(i % 37) + "{ENTER}\r\n";
    // The entries cover the ends of the range: an empty file, data that does not compress, text
    // that compresses well, two names that differ only in case, a non-empty aux string, and a name
    // of 263 characters.
    std::vector<parvelc::ArchiveEntry> entries = {
        {archive::kScriptEntryName, FromText("MsgBox, 0, Hi, There\r\nExit\r\n"), ""},
        {"big.txt", FromText(text), ""},
        {"noise.bin", noise, ""},
        {"empty.txt", Bytes(), ""},
        {"Big.txt", FromText("case makes another name"), "aux strings are ignored"},
        {std::string(263, 'n'), FromText("the longest name the reader takes"), ""},
    };
    Bytes program = FromText("MZ");
    std::vector<parvelc::EntryLayout> layout;
    std::string error;
    ASSERT_TRUE(parvelc::AppendArchive(program, parvelc::kHeaderString, entries, &layout, error));
    std::string path = Write("program.exe", program);

    ASSERT_EQ(layout.size(), entries.size());
    EXPECT_TRUE(layout[1].compressed);
    // The text has only 37 different lines, repeated over 3000, so anything above a quarter of its
    // size would mean that the matches are not being found.
    EXPECT_LT(layout[1].storedSize, text.size() / 4);
    EXPECT_FALSE(layout[2].compressed) << "noise is stored";
    // A stored entry takes exactly its own length: when compression does not pay, the plain bytes
    // are kept and the longer stream is dropped.
    EXPECT_EQ(layout[2].storedSize, noise.size());
    EXPECT_FALSE(layout[3].compressed);
    EXPECT_EQ(layout[3].storedSize, 0u);
    for (size_t i = 0; i < entries.size(); ++i) {
        Bytes content;
        ASSERT_EQ(Extract(path, entries[i].name, &content), kArchiveOk) << entries[i].name;
        EXPECT_EQ(content, entries[i].data) << entries[i].name;
        EXPECT_EQ(layout[i].fullSize, entries[i].data.size());
    }
    Bytes content;
    // Names match only in the exact case. "big.txt" and "Big.txt" are two entries, and "BIG.TXT"
    // is neither of them.
    EXPECT_EQ(Extract(path, "BIG.TXT", &content), kArchiveNoEntry);

    ScriptArchive archive;
    ASSERT_EQ(archive.Open(path.c_str()), kArchiveOk);
    EXPECT_STREQ(archive.HeaderString(), "Parvel 2.64");
    std::string installed = PathOf("installed.txt");
    // Extracting to a file is a separate call of the reader, so the compressed entry goes through
    // it too and is compared with the original text.
    EXPECT_EQ(archive.ExtractToFile("big.txt", installed.c_str()), kArchiveOk);
    archive.Close();
    EXPECT_EQ(Read(installed), FromText(text));
}

TEST_F(ParvelcTest, EntryIsStoredUnlessCompressionMakesItSmaller) {
    // Runs of one byte: 8 header bytes and 27 + 18k bits of tokens against
    // the plain length, through the point where compression starts to pay.
    for (size_t size = 0; size <= 80; ++size) {
        Bytes data(size, 'a');
        Bytes stream;
        ASSERT_TRUE(parvelc::CompressStream(data.data(), data.size(), stream));
        Bytes encoded;
        // Starts as true so that a stored entry passes only if EncodeEntryData really writes
        // false.
        bool compressed = true;
        ASSERT_TRUE(parvelc::EncodeEntryData(data, encoded, &compressed));
        // The comparison is strict: a stream of the same length as the data is not used. With size
        // 0 no stream can be smaller, so empty data is stored.
        EXPECT_EQ(compressed, stream.size() < size) << size;
        EXPECT_EQ(encoded, compressed ? stream : data) << size;
    }
    Bytes encoded;
    bool compressed = true;
    // The case where both lengths are equal: 27 + 18 = 45 bits of tokens fill 6 bytes, which with
    // the 8 header bytes makes 14.
    ASSERT_TRUE(parvelc::EncodeEntryData(Bytes(14, 'a'), encoded, &compressed));
    EXPECT_FALSE(compressed) << "14 bytes would compress to exactly 14";
}

TEST_F(ParvelcTest, RefusesStringsTheReaderCannotRead) {
    Bytes program = FromText("MZ");
    std::string error;
    // One character more than the longest name, which the round-trip test shows to be 263.
    EXPECT_FALSE(parvelc::AppendArchive(program, "h", {{std::string(264, 'n'), Bytes(), ""}},
                                        nullptr, error));
    EXPECT_NE(error.find("longer than 263"), std::string::npos) << error;
    // The header string has a tighter limit than names have: 260 characters are already refused
    // here, although a name may have 263.
    EXPECT_FALSE(parvelc::AppendArchive(program, std::string(260, 'h'), {}, nullptr, error));
    EXPECT_FALSE(parvelc::AppendArchive(program, "h", {{"n", Bytes(), std::string(264, 'a')}},
                                        nullptr, error));
    // All three calls were given the same program, so this also shows that none of them leaves a
    // half-written archive behind before it fails.
    EXPECT_EQ(program, FromText("MZ")) << "a refused archive leaves the program alone";
}

TEST_F(ParvelcTest, EndMarkGuardsATrailerThatReadsAsATag) {
    // The one runtime length whose trailer bytes unscramble to FILE.
    Bytes tag = Scrambled(FromText("FILE"), archive::kTagSeed);
    // Scrambling is its own inverse, so the scrambled bytes of "FILE", read as a little-endian
    // number, are the start offset whose trailer looks like the tag of another entry.
    uint32_t start =
        uint32_t(tag[0]) | uint32_t(tag[1]) << 8 | uint32_t(tag[2]) << 16 | uint32_t(tag[3]) << 24;
    Bytes archiveBytes;
    std::string error;
    // BuildArchive needs only the offset and not the runtime's bytes, so a runtime of this length
    // never has to be held in memory.
    ASSERT_TRUE(parvelc::BuildArchive(start, "Parvel 2.64", {{"a", FromText("x"), ""}},
                                      archiveBytes, nullptr, error));
    ASSERT_EQ(Bytes(archiveBytes.end() - 4, archiveBytes.end()), LittleEndian(start));
    // A sparse file of that length with the archive behind it.
    std::string path = PathOf("huge.exe");
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Extending the file leaves a hole, which takes up no disk space where the file system
    // supports sparse files. The archive is then written at the offset its trailer names.
    ASSERT_EQ(ftruncate(fileno(file), off_t(start)), 0);
    ASSERT_EQ(fseek(file, long(start), SEEK_SET), 0);
    fwrite(archiveBytes.data(), 1, archiveBytes.size(), file);
    fclose(file);
    Bytes content;
    EXPECT_EQ(Extract(path, "a", &content), kArchiveOk);
    EXPECT_EQ(content, FromText("x"));
    // Looking for a name that is not there makes the reader walk past the last entry. Without the
    // mark it would take the trailer for one more entry instead of reporting kArchiveNoEntry.
    EXPECT_EQ(Extract(path, "b", &content), kArchiveNoEntry) << "the walk ends at the mark";
}

TEST_F(ParvelcTest, ScanTakesNamesAsTheRuntimeSplitsThem) {
    std::string script =
        "FileInstall, data\\\\readme.txt, %TEMP%\\\\readme.txt\r\n"  // 1
        "\r\n"                                                       // 2
        "  fileinstall ,  logo.bin ,C:\\\\x, 1\r\n"                  // 3
        "; FileInstall, commented.txt, x\n"                          // 4
        "FileInstall, a\\,b.txt, dest\r"                             // 5
        "FILEINSTALL, \\tpadded.txt\\t, dest\n"                      // 6
        "FileInstall, 100\\%.txt, dest\n"                            // 7
        "IfExist, x, FileInstall, nested.txt, y\n"                   // 8
        "FileInstallX, other.txt, dest\n"                            // 9
        "[ADLIB]\n"                                                  // 10
        "FileInstall, adlib.txt, x\n";                               // 11
    parvelc::ScanResult scan = parvelc::ScanFileInstalls(script);
    std::vector<std::pair<int, std::string>> found;
    for (const auto& file : scan.files)
        found.push_back({file.line, file.name});
    std::vector<std::pair<int, std::string>> expected = {
        {1, "data\\readme.txt"}, {3, "logo.bin"}, {5, "a,b.txt"},
        {6, "padded.txt"},       {7, "100%.txt"}, {11, "adlib.txt"}};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(scan.warnings.empty());
    EXPECT_TRUE(scan.errors.empty());
}

TEST_F(ParvelcTest, ScanReportsLinesItCannotUse) {
    std::string script =
        "FileInstall, %dir%\\\\x.txt, y\n"  // 1: a name from a variable
        "FileInstall, lonely.txt\n"         // 2: no destination
        "FileInstall, 50%.txt, y\n"         // 3: unclosed reference
        "FileInstall, , y\n"                // 4: empty name
        "FileInstall, " +
        std::string(264, 'n') + ", y\n";  // 5: too long
    // A problem becomes a warning when the line merely yields no file name that can be used, and
    // the compile goes on without it. An empty name or one over the length limit is an error.
    parvelc::ScanResult scan = parvelc::ScanFileInstalls(script);
    EXPECT_TRUE(scan.files.empty());
    ASSERT_EQ(scan.warnings.size(), 3u);
    EXPECT_EQ(scan.warnings[0].line, 1);
    // The warning names --add because that option can supply a file whose name is known only when
    // the script runs.
    EXPECT_NE(scan.warnings[0].text.find("--add"), std::string::npos);
    EXPECT_EQ(scan.warnings[1].line, 2);
    EXPECT_EQ(scan.warnings[2].line, 3);
    ASSERT_EQ(scan.errors.size(), 2u);
    EXPECT_EQ(scan.errors[0].line, 4);
    EXPECT_EQ(scan.errors[1].line, 5);
}

TEST_F(ParvelcTest, CompilesScriptWithItsFiles) {
    std::string script =
        "FileInstall, data\\\\readme.txt, %TEMP%\\\\readme.txt\r\n"
        "FileInstall, logo.bin, C:\\\\logo.bin, 1\r\n"
        "FILEINSTALL, data\\\\readme.txt, again\r\n"  // the same entry once
        "FileInstall, a\\,b.txt, dest\r\n";
    std::string scriptPath = Write("src/prog.txt", script);
    Write("src/data/readme.txt", "read me\r\n");
    Write("src/logo.bin", Bytes(3000, 0x42));
    Write("src/a,b.txt", "comma");
    std::string output = PathOf("out/prog.exe");
    // The output folder is made here because parvelc does not create it; a missing one ends in the
    // "cannot write" error that another test checks.
    fs::create_directories(PathOf("out"));

    ASSERT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_}), parvelc::kExitOk) << err_;
    EXPECT_EQ(err_, "");
    Bytes program = Read(output);
    Bytes runtime = FromText("MZ runtime image");
    ASSERT_GT(program.size(), runtime.size());
    // The runtime's bytes must stay unchanged at the front of the output, with the archive only
    // added behind them.
    EXPECT_TRUE(std::equal(runtime.begin(), runtime.end(), program.begin()));
    Bytes content;
    ASSERT_EQ(Extract(output, ">PARVEL SCRIPT<", &content), kArchiveOk);
    // The script is stored exactly as it was read, with its line ends and the doubled backslashes.
    // Only the entry names have their escapes resolved.
    EXPECT_EQ(content, FromText(script));
    ASSERT_EQ(Extract(output, "data\\readme.txt", &content), kArchiveOk);
    EXPECT_EQ(content, FromText("read me\r\n"));
    ASSERT_EQ(Extract(output, "logo.bin", &content), kArchiveOk);
    EXPECT_EQ(content, Bytes(3000, 0x42));
    ASSERT_EQ(Extract(output, "a,b.txt", &content), kArchiveOk);
    EXPECT_EQ(content, FromText("comma"));

    parvelc::ArchiveListing listing;
    std::string error;
    ASSERT_TRUE(parvelc::ReadArchiveListing(program, listing, error)) << error;
    // The script and three files. The third line asks for data\readme.txt again, and this adds no
    // second entry.
    ASSERT_EQ(listing.entries.size(), 4u);
    EXPECT_EQ(listing.start, runtime.size());
    EXPECT_EQ(listing.entries[1].name, "data\\readme.txt");
    EXPECT_TRUE(listing.entries[2].compressed);
    // The count takes in folders: parvel.exe, src with its three files and its data folder, the
    // one file in that folder, out, and out/prog.exe.
    EXPECT_EQ(FilesInDirectory().size(), 9u) << "no temporary file is left";
}

TEST_F(ParvelcTest, MissingSourceFailsWithItsLineAndLeavesNothing) {
    std::string scriptPath = Write("prog.txt",
                                   "Sleep, 10\r\n"
                                   "\r\n"
                                   "; comment\r\n"
                                   "FileInstall, there.txt, x\r\n"
                                   "FileInstall, sub\\\\missing.txt, x\r\n");
    Write("there.txt", "here");
    std::string output = PathOf("prog.exe");
    EXPECT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_}), parvelc::kExitFailed);
    // The error gives the script's path and line in the form "file:5: error". Blank and comment
    // lines count, so the number is the one an editor shows.
    EXPECT_NE(err_.find(scriptPath + ":5: error"), std::string::npos) << err_;
    EXPECT_NE(err_.find("sub\\missing.txt"), std::string::npos) << err_;
    // The message holds both the name as the script means it, with a backslash, and the path that
    // was tried, with a slash. The second shows which folder the search started from.
    EXPECT_NE(err_.find(PathOf("sub/missing.txt")), std::string::npos) << err_;
    EXPECT_NE(err_.find("--add"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(output));
    // The runtime, the script and there.txt. The first source could be read, so this also covers a
    // failure that comes after part of the work is done.
    EXPECT_EQ(FilesInDirectory().size(), 3u) << "no temporary file is left";

    // An older program of that name stays as it was.
    Write("prog.exe", "old program");
    // The old program survives because the sources are read before the output is replaced.
    EXPECT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_}), parvelc::kExitFailed);
    EXPECT_EQ(Read(output), FromText("old program"));
}

TEST_F(ParvelcTest, AddedFilesTakeThePlaceOfSources) {
    std::string scriptPath = Write("prog.txt",
                                   "FileInstall, C:\\\\setup\\\\tool.dll, %TEMP%\\\\tool.dll\n"
                                   "FileInstall, %name%, x\n");
    std::string tool = Write("build/tool.dll", "tool bytes");
    std::string extra = Write("extra.ini", "[a]");
    std::string output = PathOf("prog.exe");
    // An --add name must equal the script's name once its escapes are resolved:
    // "C:\\setup\\tool.dll" in the script is C:\setup\tool.dll here. The file is then read from
    // the path after the "=", and the script's own path is not tried.
    ASSERT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_, "--add",
                   "C:\\setup\\tool.dll=" + tool, "--add", "settings.ini=" + extra}),
              parvelc::kExitOk)
        << err_;
    // The name made from a variable brings only a warning and the compile still succeeds.
    EXPECT_NE(err_.find(scriptPath + ":2: warning"), std::string::npos) << err_;
    Bytes content;
    ASSERT_EQ(Extract(output, "C:\\setup\\tool.dll", &content), kArchiveOk);
    EXPECT_EQ(content, FromText("tool bytes"));
    // No FileInstall line names settings.ini; an added file goes into the archive all the same.
    ASSERT_EQ(Extract(output, "settings.ini", &content), kArchiveOk);
    EXPECT_EQ(content, FromText("[a]"));

    // An added file that cannot be read fails the compile, just like a missing source.
    EXPECT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_, "--add",
                   "C:\\setup\\tool.dll=" + PathOf("nothing.dll")}),
              parvelc::kExitFailed);
    EXPECT_NE(err_.find("nothing.dll"), std::string::npos) << err_;
}

TEST_F(ParvelcTest, AbsoluteSourcePathsAndTheDefaultOutput) {
    std::string data = Write("elsewhere/data.txt", "absolute");
    std::string scriptPath = Write("prog.script.txt", "FileInstall, " + data + ", x\n");
    // Without -o the program is written beside the script, and only the last extension changes:
    // prog.script.txt becomes prog.script.exe.
    ASSERT_EQ(Run({scriptPath, "--runtime", runtime_}), parvelc::kExitOk) << err_;
    std::string output = PathOf("prog.script.exe");
    Bytes content;
    // The entry is named by the absolute path as the script writes it, because the program looks
    // it up under that name when it runs.
    ASSERT_EQ(Extract(output, data, &content), kArchiveOk);
    EXPECT_EQ(content, FromText("absolute"));
    // Backslashes become slashes. A relative name is joined to the script's folder, an empty
    // folder adds no leading slash, and a name that starts with a backslash is taken as absolute.
    EXPECT_EQ(parvelc::SourcePathFor("/s", "a\\b.txt"), "/s/a/b.txt");
    EXPECT_EQ(parvelc::SourcePathFor("", "a.txt"), "a.txt");
    EXPECT_EQ(parvelc::SourcePathFor("/s", "\\abs\\b.txt"), "/abs/b.txt");
}

// Where the FileInstall sources of a compile are read is the locator's
// choice: given one, an absolute name is no path of the machine.
std::string boxForSources;
// Ignores the script's folder and makes a file name from the length of the name alone, so "ab" is
// read from 2.txt in the box and no part of the script's path can reach the file system.
std::string SourceInBox(const std::string&, const std::string& name) {
    return boxForSources + "/" + std::to_string(name.size()) + ".txt";
}

TEST_F(ParvelcTest, ALocatorDecidesWhereSourcesAreRead) {
    std::string outside = Write("outside/secret.txt", "secret");
    boxForSources = PathOf("box");
    Write("box/" + std::to_string(outside.size()) + ".txt", "boxed");
    std::string script = Write("s.aut", "FileInstall, " + outside + ", x\n");
    std::string output = PathOf("s.exe");
    // Run has no parameter for a locator, so the command is called directly and the two strings
    // are cleared by hand.
    out_.clear();
    err_.clear();
    ASSERT_EQ(parvelc::kExitOk, parvelc::RunParvelc({script, "--runtime", runtime_},
                                                    PathOf("bin/parvelc"), out_, err_, SourceInBox))
        << err_;
    Bytes content;
    // The entry keeps the name that the script uses. The locator changes only the place its
    // content is read from.
    ASSERT_EQ(kArchiveOk, Extract(output, outside, &content));
    EXPECT_EQ(FromText("boxed"), content);
    Write("t.aut", "FileInstall, ab, x\n");
    EXPECT_EQ(parvelc::kExitFailed,
              parvelc::RunParvelc({PathOf("t.aut"), "--runtime", runtime_}, PathOf("bin/parvelc"),
                                  out_, err_, SourceInBox));
    EXPECT_NE(std::string::npos, err_.find("cannot read " + boxForSources + "/2.txt")) << err_;
}

// A UTF-8 script is stored in Windows-1252, and so are the names its
// FileInstall lines ask for; the source files keep their UTF-8 names, and
// an --add name is given as the script spells it.
TEST_F(ParvelcTest, AUtf8ScriptFindsItsSourcesByTheirOwnNames) {
    Write("\xC3\xA9t\xC3\xA9.txt", "summer");  // "été.txt"
    std::string script = Write("s.aut",
                               "FileInstall, \xC3\xA9t\xC3\xA9.txt, a.txt\n"
                               "FileInstall, caf\xC3\xA9.txt, b.txt\n");
    std::string coffee = Write("coffee.bin", "black");
    ASSERT_EQ(parvelc::kExitOk,
              Run({script, "--runtime", runtime_, "--add", "caf\xC3\xA9.txt=" + coffee}))
        << err_;
    Bytes content;
    // The lookup uses the Windows-1252 spelling, in which é is the single byte E9, since that is
    // how the entry name is stored.
    ASSERT_EQ(kArchiveOk, Extract(PathOf("s.exe"), "\xE9t\xE9.txt", &content));
    EXPECT_EQ(FromText("summer"), content);
    ASSERT_EQ(kArchiveOk, Extract(PathOf("s.exe"), "caf\xE9.txt", &content));
    EXPECT_EQ(FromText("black"), content);
    // A missing source is named as the script spells it.
    Write("t.aut", "FileInstall, na\xC3\xAFve.txt, c.txt\n");
    EXPECT_EQ(parvelc::kExitFailed, Run({PathOf("t.aut"), "--runtime", runtime_}));
    // The message quotes the name in UTF-8, as in the script, and not in the code page form that
    // the archive uses.
    EXPECT_NE(std::string::npos,
              err_.find("\"na\xC3\xAFve.txt\": cannot read " + PathOf("na\xC3\xAFve.txt")))
        << err_;
    // An --add name the code page cannot hold is refused.
    EXPECT_EQ(parvelc::kExitFailed,
              Run({script, "--runtime", runtime_, "--add", "\xE2\x98\x83=" + coffee}));
    EXPECT_NE(std::string::npos, err_.find("code page lacks")) << err_;
}

TEST_F(ParvelcTest, ListShowsEveryEntry) {
    std::string scriptPath = Write("prog.txt", "FileInstall, a.txt, x\n");
    Write("a.txt", "tiny");
    std::string output = PathOf("prog.exe");
    ASSERT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_}), parvelc::kExitOk) << err_;
    ASSERT_EQ(Run({"--list", output}), parvelc::kExitOk) << err_;
    // The offset is the runtime's 16 bytes. The script "FileInstall, a.txt, x\n" is 22 bytes long
    // and a.txt is 4, and both are too short for compression to pay, so the stored and full sizes
    // agree.
    EXPECT_EQ(out_, output + ": archive at offset 16, header \"Parvel " PARVEL_VERSION
                             "\", 2 entries\n"
                             "  method        stored        full  name\n"
                             "  stored            22          22  >PARVEL SCRIPT<\n"
                             "  stored             4           4  a.txt\n");

    EXPECT_EQ(Run({"--list", runtime_}), parvelc::kExitFailed);
    EXPECT_NE(err_.find("no archive"), std::string::npos) << err_;
    EXPECT_EQ(Run({"--list", PathOf("none.exe")}), parvelc::kExitFailed);
    // Cut inside an entry: the listing says so.
    Bytes program = Read(output);
    // The cut takes the 4 trailer bytes, the 4 data bytes of a.txt and the last 2 bytes of its
    // full size. A new trailer that points to 16 is put behind, so the archive is still found and
    // the first entry still reads, but the second ends too early.
    Bytes damaged(program.begin(), program.end() - 10);
    Append(damaged, LittleEndian(16));
    EXPECT_EQ(Run({"--list", Write("damaged.exe", damaged)}), parvelc::kExitFailed);
    EXPECT_NE(err_.find("entry 2"), std::string::npos) << err_;
}

// The listing reads each entry through the runtime's own reader and marks
// what the program could not read; such a program lists with exit code 1.
TEST_F(ParvelcTest, ListMarksEntriesTheProgramCannotRead) {
    std::string scriptPath = Write("prog.txt", "FileInstall, big.txt, x\n");
    Write("big.txt", std::string(2000, 'a'));
    std::string output = PathOf("prog.exe");
    ASSERT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_}), parvelc::kExitOk) << err_;
    parvelc::ArchiveListing listing;
    std::string error;
    Bytes program = Read(output);
    ASSERT_TRUE(parvelc::ReadArchiveListing(program, listing, error)) << error;
    ASSERT_TRUE(listing.entries.back().compressed);
    // The last entry's stream ends at the trailer; spoil its first byte.
    program[program.size() - 4 - listing.entries.back().storedSize] ^= 0xFF;
    std::string damaged = Write("damaged.exe", program);
    EXPECT_EQ(Run({"--list", damaged}), parvelc::kExitFailed);
    std::istringstream rows(out_);
    std::string row;
    std::vector<std::string> marked;
    while (std::getline(rows, row))
        if (row.find("<- the program cannot read this entry (damaged, code 5)") !=
            std::string::npos)
            marked.push_back(row);
    // Exactly one row may carry the mark: the damage to big.txt must not make the script's entry
    // look unreadable too.
    ASSERT_EQ(1u, marked.size()) << out_;
    EXPECT_NE(std::string::npos, marked[0].find("big.txt"));
    EXPECT_NE(std::string::npos, err_.find("cannot be read by the program")) << err_;

    // An archive without the script: the program could not run at all.
    Bytes noScript = FromText("MZ runtime image");
    // This archive is well formed and its one entry can be read. The listing still fails, because
    // the program takes its script from an entry that is not there.
    ASSERT_TRUE(parvelc::AppendArchive(noScript, parvelc::kHeaderString,
                                       {{"other.txt", FromText("x"), ""}}, nullptr, error));
    EXPECT_EQ(Run({"--list", Write("noscript.exe", noScript)}), parvelc::kExitFailed);
    EXPECT_NE(std::string::npos, err_.find("carries no script")) << err_;
}

TEST_F(ParvelcTest, RuntimeWithAnArchiveIsReplacedNotStacked) {
    std::string first = Write("first.txt", "Exit, 1\n");
    std::string second = Write("second.txt", "Exit, 2\n");
    ASSERT_EQ(Run({first, "-o", PathOf("first.exe"), "--runtime", runtime_}), parvelc::kExitOk);
    // The program made by the first run serves as the runtime of the second. Its archive has to be
    // cut off before the new one is added.
    ASSERT_EQ(Run({second, "-o", PathOf("second.exe"), "--runtime", PathOf("first.exe")}),
              parvelc::kExitOk)
        << err_;
    // The notice goes to the normal output and not to the errors, since the compile succeeds.
    EXPECT_NE(out_.find("already carries an archive"), std::string::npos) << out_;
    parvelc::ArchiveListing listing;
    std::string error;
    ASSERT_TRUE(parvelc::ReadArchiveListing(Read(PathOf("second.exe")), listing, error));
    EXPECT_EQ(listing.start, 16u) << "the old archive is gone";
    Bytes content;
    ASSERT_EQ(Extract(PathOf("second.exe"), ">PARVEL SCRIPT<", &content), kArchiveOk);
    EXPECT_EQ(content, FromText("Exit, 2\n"));
}

TEST_F(ParvelcTest, RefusesToOverwriteItsInputs) {
    std::string scriptPath = Write("prog.txt", "Exit\n");
    // The runtime and the script are read before the output is written, so an output that names
    // either of them would destroy an input. Each must be refused with its content unchanged.
    EXPECT_EQ(Run({scriptPath, "-o", runtime_, "--runtime", runtime_}), parvelc::kExitFailed);
    EXPECT_EQ(Read(runtime_), FromText("MZ runtime image"));
    EXPECT_EQ(Run({scriptPath, "-o", scriptPath, "--runtime", runtime_}), parvelc::kExitFailed);
    EXPECT_EQ(Read(scriptPath), FromText("Exit\n"));
}

// Outputs that are not an old program: each is refused with its reason,
// before anything is written, and stays as it was.
TEST_F(ParvelcTest, RefusesOutputsItMustNotReplace) {
    std::string scriptPath = Write("prog.txt", "FileInstall, data.bin, C:\\data.bin\n");
    std::string source = Write("data.bin", "payload");
    std::string added = Write("added.txt", "added");
    std::string readOnly = Write("locked.exe", "old program");
    // Root can open a file for writing in spite of this mode, so the expected refusal cannot rest
    // on a failed open when the test runs as root.
    chmod(readOnly.c_str(), 0444);
    ASSERT_EQ(0, mkfifo(PathOf("pipe.exe").c_str(), 0644));
    fs::create_directories(PathOf("folder.exe"));
    // A hard link has another name but is the same file as the script. Comparing paths would not
    // find this; the files themselves have to be compared.
    ASSERT_EQ(0, link(scriptPath.c_str(), PathOf("hardlink.exe").c_str()));
    // A device node of our own (never /dev itself, which a fault here would
    // destroy); only root may make one.
    std::string device = PathOf("device.exe");
    // Where the node cannot be made, the first case below falls back to the named pipe, so the
    // table has the same rows for every user.
    bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct {
        std::string output;
        std::string reason;
    } cases[] = {
        {haveDevice ? device : PathOf("pipe.exe"), haveDevice ? "is a device" : "is a named pipe"},
        {PathOf("pipe.exe"), "is a named pipe"},
        {PathOf("folder.exe"), "is a directory"},
        {readOnly, "is read-only"},
        {source, "is the same file as " + source},
        {added, "is the same file as " + added},
        {PathOf("hardlink.exe"), "is the same file as " + scriptPath},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parvelc::kExitFailed, Run({scriptPath, "-o", c.output, "--runtime", runtime_,
                                             "--add", "extra=" + added}))
            << c.output;
        // The reason must follow the output's own path, so that a refusal for some other cause
        // does not pass as the right one.
        EXPECT_NE(err_.find(c.output + " " + c.reason), std::string::npos) << err_;
        EXPECT_NE(err_.find("No program written"), std::string::npos) << err_;
    }
    struct stat info;
    if (haveDevice) {
        // The type is checked, not just that the name exists: writing a temporary file and
        // renaming it over the node would leave an ordinary file in its place.
        ASSERT_EQ(0, stat(device.c_str(), &info));
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    ASSERT_EQ(0, stat(PathOf("pipe.exe").c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Read(readOnly), FromText("old program"));
    EXPECT_EQ(Read(source), FromText("payload"));
    EXPECT_EQ(Read(added), FromText("added"));
    EXPECT_EQ(Read(scriptPath), FromText("FileInstall, data.bin, C:\\data.bin\n"));
    // The refusal comes before any temporary file is made, so none may be left over from any of
    // the cases.
    for (const std::string& name : FilesInDirectory())
        EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
}

// Only the last part of the path counts, up to its first dot and without trailing spaces, so
// "Lpt9.tar.exe" and "con .exe" are devices. COM needs a single digit from 1 up: com0 and com10
// are ordinary names. "nul\prog.exe" is ordinary as well, because the device name is only its
// folder.
TEST(ParvelcOutputGuard, NamesOfWindowsDevicesAreKnownWithAnyExtensionAndCase) {
    const struct {
        const char* path;
        bool device;
    } cases[] = {{"aux.exe", true},           {"NUL", true},           {"nul.exe", true},
                 {"C:\\out\\com1.exe", true}, {"Lpt9.tar.exe", true},  {"con .exe", true},
                 {"com0.exe", false},         {"com10.exe", false},    {"auxiliary.exe", false},
                 {"prog.exe", false},         {"nul\\prog.exe", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.device, parvelc::IsReservedDeviceName(c.path)) << c.path;
}

// An interrupt while the temporary output exists removes it before the
// process ends.
TEST_F(ParvelcTest, InterruptedWriteLeavesNoTemporaryFile) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        std::string temporary = PathOf("out.exe.parvelc-1.tmp");
        // The signal ends the process that receives it, so it is raised in a child. The parent
        // lives on to look at the exit status and the file.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FILE* file = fopen(temporary.c_str(), "wb");
            // The child leaves through _exit so that it does not run the exit handlers it shares
            // with the test program. The codes 3 and 4 tell a file that could not be made from a
            // signal that did not end the process.
            if (file == nullptr) _exit(3);
            fclose(file);
            parvelc::RegisterTemporaryOutput(temporary);
            raise(signal_number);
            _exit(4);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        // Removing the file is not enough: the process must still die of the signal itself, so
        // that a calling shell or build tool sees an interrupt and not an ordinary exit code.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(signal_number, WTERMSIG(status));
        EXPECT_FALSE(fs::exists(temporary));
    }
}

TEST_F(ParvelcTest, FindsTheRuntimeBesideItself) {
    std::string scriptPath = Write("prog.txt", "Exit\n");
    // Beside parvelc, then one directory up.
    Write("bin/parvel.exe", "MZ beside");
    // Both bin/parvel.exe and the parvel.exe one directory up exist at this point, so this checks
    // that the nearer one wins.
    ASSERT_EQ(Run({scriptPath, "-o", PathOf("a.exe")}, PathOf("bin/parvelc")), parvelc::kExitOk)
        << err_;
    // The byte after "MZ " tells the two runtimes apart: b from "MZ beside", r from "MZ runtime
    // image".
    EXPECT_EQ(Read(PathOf("a.exe")).at(3), 'b');
    fs::create_directories(PathOf("tools"));
    ASSERT_EQ(Run({scriptPath, "-o", PathOf("b.exe")}, PathOf("tools/parvelc")), parvelc::kExitOk)
        << err_;
    EXPECT_EQ(Read(PathOf("b.exe")).at(3), 'r') << "the parvel.exe above tools/";

    std::vector<std::string> candidates = parvelc::DefaultRuntimeCandidates("/x/bin/parvelc");
    ASSERT_GE(candidates.size(), 2u);
    // The order matters, since the first candidate that exists is the one used. The second is left
    // as "bin/.." and is not shortened.
    EXPECT_EQ(candidates[0], "/x/bin/parvel.exe");
    EXPECT_EQ(candidates[1], "/x/bin/../parvel.exe");
}

TEST_F(ParvelcTest, TargetFindsItsRuntimeInEachLayout) {
    std::string scriptPath = Write("prog.txt", "Exit\n");
    struct Case {
        const char* runtime;  // where the runtime lies
        const char* self;     // where parvelc lies
        const char* target;
    };
    // An empty target means that no --target option is given, and those rows expect the win32
    // runtime.
    const Case cases[] = {
        {"zip/win64/parvel.exe", "zip/parvelc", "win64"},
        {"prefix/share/parvel/win64/parvel.exe", "prefix/bin/parvelc", "win64"},
        {"build/win64/parvel.exe", "build/native/tools/parvelc", "win64"},
        {"prefix/share/parvel/win32/parvel.exe", "prefix/bin/parvelc", ""},
        {"build/win32/parvel.exe", "build/native/tools/parvelc", ""},
    };
    for (const Case& c : cases) {
        // The runtimes of earlier rows are removed, so that a row cannot pass by finding one that
        // an earlier row left behind.
        fs::remove_all(PathOf("zip"));
        fs::remove_all(PathOf("prefix"));
        fs::remove_all(PathOf("build"));
        Write(c.runtime, std::string("MZ ") + c.runtime);
        fs::create_directories(fs::path(PathOf(c.self)).parent_path());
        std::vector<std::string> args = {scriptPath, "-o", PathOf("out.exe")};
        if (c.target[0] != '\0') {
            args.push_back("--target");
            args.push_back(c.target);
        }
        ASSERT_EQ(Run(args, PathOf(c.self)), parvelc::kExitOk) << c.runtime << ": " << err_;
        Bytes made = Read(PathOf("out.exe"));
        // Each runtime holds its own path as content, so comparing the start of the output shows
        // which file was taken, not just that one was found.
        std::string expected = std::string("MZ ") + c.runtime;
        EXPECT_EQ(std::string(made.begin(), made.begin() + long(expected.size())), expected);
    }
    // A win32 runtime does not stand in for a win64 one.
    EXPECT_EQ(Run({scriptPath, "-o", PathOf("b.exe"), "--target", "win64"},
                  PathOf("build/native/tools/parvelc")),
              parvelc::kExitFailed);
    EXPECT_NE(err_.find("win64"), std::string::npos) << err_;
}

TEST_F(ParvelcTest, RuntimeAndTargetErrors) {
    std::string scriptPath = Write("prog.txt", "Exit\n");
    std::string text = Write("notes.txt", "not a program");
    struct Case {
        std::vector<std::string> options;
        int code;
        const char* message;
    };
    // A wrong command line gives kExitUsage, while a runtime file that cannot serve gives
    // kExitFailed. --target and --runtime both choose the runtime, so giving the two together is
    // refused.
    const Case cases[] = {
        {{"--runtime", text}, parvelc::kExitFailed, "is not a Windows program"},
        {{"--target", "win16"}, parvelc::kExitUsage, "--target takes win32 or win64"},
        {{"--target"}, parvelc::kExitUsage, "--target needs a value"},
        {{"--target", "win64", "--runtime", runtime_}, parvelc::kExitUsage, "give one of them"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {scriptPath, "-o", PathOf("a.exe")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(args), c.code) << c.message;
        EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(PathOf("a.exe"))) << c.message;
    }
}

TEST_F(ParvelcTest, MissingRuntimeIsAClearError) {
    std::string scriptPath = Write("prog.txt", "Exit\n");
    // A runtime named with --runtime is not replaced by a default one: a usable parvel.exe lies in
    // the test directory, and the run still fails.
    EXPECT_EQ(Run({scriptPath, "-o", PathOf("a.exe"), "--runtime", PathOf("none.exe")}),
              parvelc::kExitFailed);
    EXPECT_NE(err_.find("none.exe"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(PathOf("a.exe")));
}

TEST_F(ParvelcTest, UnwritableOutputIsAClearError) {
    std::string scriptPath = Write("prog.txt", "Exit\n");
    std::string output = PathOf("no/such/dir/prog.exe");
    // Missing folders are not created for the output. The message names the requested path, and
    // not that of a temporary file.
    EXPECT_EQ(Run({scriptPath, "-o", output, "--runtime", runtime_}), parvelc::kExitFailed);
    EXPECT_NE(err_.find("cannot write " + output), std::string::npos) << err_;
    EXPECT_NE(err_.find("No program written"), std::string::npos) << err_;
}

TEST_F(ParvelcTest, CommandLineErrorsExitWithTwo) {
    // None of these files exists in the test directory, and the errors expected are about the
    // options alone. The script's entry name is reserved, so --add may not use it, and a name may
    // be added only once.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-o", "x.exe"},
        {"a.txt", "b.txt"},
        {"a.txt", "--frobnicate"},
        {"a.txt", "-o"},
        {"a.txt", "--add", "novalue"},
        {"a.txt", "--add", "=path"},
        {"a.txt", "--add", "name="},
        {"a.txt", "--add", ">PARVEL SCRIPT<=x"},
        {"a.txt", "--add", "n=x", "--add", "n=y"},
        {"--list"},
        {"--list", "a.exe", "b.exe"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& arg : args)
            line += arg + " ";
        EXPECT_EQ(Run(args), parvelc::kExitUsage) << line;
        EXPECT_NE(err_.find("--help"), std::string::npos) << line << err_;
    }
    // Help and version are answers to a request and not errors: they go to the normal output, exit
    // with kExitOk and need no script.
    EXPECT_EQ(Run({"--help"}), parvelc::kExitOk);
    EXPECT_NE(out_.find("--runtime"), std::string::npos);
    EXPECT_EQ(Run({"--version"}), parvelc::kExitOk);
    EXPECT_EQ(out_, "parvelc " PARVEL_VERSION "\n");
}

}  // namespace
