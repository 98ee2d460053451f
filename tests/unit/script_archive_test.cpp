// ScriptArchive and the process-wide generator: reading well-formed archives
// (stored and compressed entries, into memory and into files), and refusing
// damaged or forged ones with a code.
#include "package/script_archive.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "tests/fuzz/archive_fixtures.h"
#include "tests/temp_dir.h"
#include "tests/unit/pe_fixtures.h"

namespace {

using fixtures::ArchiveLayout;
using fixtures::BuildArchive;
using fixtures::Bytes;
using fixtures::Compressed;
using fixtures::Entry;
using fixtures::Stored;

// Builds small program files with an archive behind an image, opens them with ScriptArchive and
// checks what each entry yields or which code refuses it. The fixture writes the bytes to a
// temporary directory, and its helpers open them and extract entries while checking the contract
// for the returned memory. Two tests come first for the random generator, whose sequence also
// scrambles archive fields. Well-formed archives follow, then files damaged one field at a time,
// and last programs with a certificate table behind the archive. Each search starts again at the
// first entry, so the tests extract in any order and go on using an archive after a refusal.
class ScriptArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override { sim::Reset(); }

    std::string PathOf(const std::string& name) { return dir_ + "/" + name; }

    // The stream closes on return, so the file is complete when the caller opens it. The default
    // name is the same for every call in a test, and a second call replaces the first file; tests
    // that need two files at once pass names of their own.
    std::string Write(const Bytes& bytes, const std::string& name = "program.exe") {
        std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // A file that cannot be opened gives an empty string, so tests that expect an empty file also
    // check that it exists.
    static std::string ReadFileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Opens `bytes` as a program file; the result of Open.
    int OpenBytes(ScriptArchive& archive, const Bytes& bytes) {
        // The path is a temporary that lives until the end of this statement, long enough for the
        // call to Open.
        return archive.Open(Write(bytes).c_str());
    }

    // Extracts `name` into memory: the code, and the text when it succeeded.
    int Extract(ScriptArchive& archive, const char* name, std::string* text) {
        // Neither start value is a valid result. A failing extraction must overwrite both, with a
        // null pointer and a size of 0, or the checks below report it.
        uint8_t* block = reinterpret_cast<uint8_t*>(1);
        uint32_t size = 12345;
        int result = archive.ExtractToMemory(name, &block, &size);
        if (result == kArchiveOk) {
            // EXPECT lets the helper run on after a failure, so the null case needs its own return
            // before the block is read.
            EXPECT_NE(nullptr, block);
            if (block == nullptr) return result;
            EXPECT_EQ(0, block[size]);  // the spare terminator
            *text = std::string(reinterpret_cast<char*>(block), size);
            // The block belongs to the caller once the extraction succeeded and is released with
            // free.
            free(block);
        } else {
            EXPECT_EQ(nullptr, block);
            EXPECT_EQ(0u, size);
        }
        return result;
    }

    // Has to stay in front of dir_, whose initialiser calls it.
    TempDir temp_{"parvel-archive"};
    const std::string dir_ = temp_.Path();
};

// ---- The generator and the scrambler ----

TEST(Generator, FollowsTheLinearCongruentialSequence) {
    // Each step multiplies the state by 214013, adds 2531011 and returns bits 16 to 30. From seed
    // 1 the state becomes 2745024, and 2745024 / 65536 gives 41, the first number expected.
    SeedGenerator(1);
    EXPECT_EQ(41, NextRandom());
    EXPECT_EQ(18467, NextRandom());
    EXPECT_EQ(6334, NextRandom());
    EXPECT_EQ(26500, NextRandom());
    SeedGenerator(0xFFFFFFFFu);  // wraps modulo 2^32
    // Unsigned arithmetic drops everything above 32 bits. The seed acts as -1 here, so the state
    // is 2531011 - 214013 = 2316998 and the number is 35.
    uint32_t state = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(int32_t((state >> 16) & 0x7FFF), NextRandom());
}

TEST(Generator, ScramblerXorsTheLowBytesAndReseedsTheGenerator) {
    uint8_t field[5] = {0x00, 0x11, 0x22, 0xFF, 0x80};
    const uint8_t original[5] = {0x00, 0x11, 0x22, 0xFF, 0x80};
    // The scrambler seeds the generator itself with its last argument and takes one number for
    // each byte. The number drawn right after it is therefore the sixth of the sequence from
    // 12345, which the loop below follows by hand.
    ByteScrambler(field, 5, 12345);
    int32_t after = NextRandom();
    SeedGenerator(12345);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(uint8_t(original[i] ^ NextRandom()), field[i]) << i;
    EXPECT_EQ(after, NextRandom());  // the generator went on from the field's end
    ByteScrambler(field, 5, 12345);
    EXPECT_EQ(0, memcmp(field, original, 5));  // its own inverse
}

// ---- Well-formed archives ----

TEST_F(ScriptArchiveTest, ExtractsStoredAndCompressedEntriesInAnyOrder) {
    // The 200 lines differ only in one digit, which gives the compressor plenty of repeats to turn
    // into matches.
    std::string script = "MsgBox, hello\n";
    for (int i = 0; i < 200; ++i)
        script += "Send, line " + std::to_string(i % 10) + "{ENTER}\n";
    ArchiveLayout layout;
    // The literal is split before the a because a hex escape takes every hex digit that follows,
    // and "\xFFa" would be one escape. As signed chars the bytes add up to -16 - 32 - 128 - 1 + 97
    // = -80.
    layout.header =
        "\xF0\xE0\x80\xFF"
        "a";  // a negative header sum
    ASSERT_LT(fixtures::HeaderSum(layout.header), 0);
    // The length is given so that the string goes on past the NUL: 11 letters and spaces, two for
    // the line end and three more bytes make 16.
    const std::string binary("plain bytes\r\n\x00\x01\xFF", 16);
    Entry aux = Stored("notes.txt", "aux holder");
    aux.aux = "the auxiliary string";
    Bytes bytes = BuildArchive(
        {Compressed(archive::kScriptEntryName, script), Stored("readme.txt", binary), aux}, layout);
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, bytes));
    EXPECT_EQ(layout.header, archive.HeaderString());
    EXPECT_EQ(fixtures::HeaderSum(layout.header), archive.HeaderSum());
    std::string text;
    // The third entry is taken first, then the first, the second and the first again, so every
    // search has to begin at the start of the list and not where the last one ended.
    EXPECT_EQ(kArchiveOk, Extract(archive, "notes.txt", &text));
    EXPECT_EQ("aux holder", text);
    EXPECT_EQ(kArchiveOk, Extract(archive, archive::kScriptEntryName, &text));
    EXPECT_EQ(script, text);
    EXPECT_EQ(kArchiveOk, Extract(archive, "readme.txt", &text));
    EXPECT_EQ(binary, text);
    EXPECT_EQ(kArchiveOk, Extract(archive, archive::kScriptEntryName, &text));
    EXPECT_EQ(script, text);
    std::string destination = PathOf("out.txt");
    EXPECT_EQ(kArchiveOk, archive.ExtractToFile(archive::kScriptEntryName, destination.c_str()));
    EXPECT_EQ(script, ReadFileText(destination));
}

TEST_F(ScriptArchiveTest, FindEntryHandsBackTheAuxiliaryString) {
    Entry a = Stored("a", "1");
    a.aux = "first";
    Entry b = Stored("b", "2");
    // 263 characters and the terminator fill the 264 byte buffer below exactly. The entry comes
    // second, so the text of the first one must not be what remains in the buffer.
    b.aux = std::string(263, 'x');  // the longest the reader takes
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({a, b})));
    char aux[264];
    ASSERT_EQ(kArchiveOk, archive.FindEntry("b", aux));
    EXPECT_EQ(b.aux, aux);
}

TEST_F(ScriptArchiveTest, FirstOfTwoEqualNamesWinsAndCaseCounts) {
    ScriptArchive archive;
    // The names differ only in the first letter or not at all. The lookup is an exact comparison
    // of the whole name: SETUP.INI and the shortened Setup.in find nothing.
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({Stored("Setup.ini", "upper"),
                                                           Stored("setup.ini", "lower"),
                                                           Stored("Setup.ini", "second upper")})));
    std::string text;
    EXPECT_EQ(kArchiveOk, Extract(archive, "Setup.ini", &text));
    EXPECT_EQ("upper", text);
    EXPECT_EQ(kArchiveOk, Extract(archive, "setup.ini", &text));
    EXPECT_EQ("lower", text);
    EXPECT_EQ(kArchiveNoEntry, Extract(archive, "SETUP.INI", &text));
    EXPECT_EQ(kArchiveNoEntry, Extract(archive, "Setup.in", &text));
}

TEST_F(ScriptArchiveTest, MissingNameLeavesTheArchiveUsable) {
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk,
              OpenBytes(archive, BuildArchive({Stored("one", "1"), Stored("two", "2")})));
    std::string text;
    EXPECT_EQ(kArchiveNoEntry, Extract(archive, "three", &text));
    EXPECT_EQ(kArchiveNoEntry, archive.ExtractToFile("three", PathOf("three").c_str()));
    // A null name is treated as a name that no entry has.
    EXPECT_EQ(kArchiveNoEntry, Extract(archive, nullptr, &text));
    // The name is looked up before the destination is created, so a miss leaves no empty file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(PathOf("three")));
    EXPECT_EQ(kArchiveOk, Extract(archive, "two", &text));
    EXPECT_EQ("2", text);
    EXPECT_EQ(kArchiveOk, Extract(archive, "one", &text));
    EXPECT_EQ("1", text);
}

TEST_F(ScriptArchiveTest, AMissLeavesTheGeneratorBehindOneMoreTag) {
    // Whatever ends the entries is unscrambled as a tag: afterwards the
    // generator has taken four steps from the tag seed.
    SeedGenerator(archive::kTagSeed);
    // A tag has four bytes and the scrambler takes one number for each. The fifth number from the
    // tag seed is therefore what the next call must give after a miss.
    for (int i = 0; i < 4; ++i)
        NextRandom();
    const int32_t expected = NextRandom();
    Bytes followedByTrailer = BuildArchive({Stored("one", "1"), Stored("two", "2")});
    Bytes followedByJunk = BuildArchive({Stored("one", "1")});
    // Goes in front of the last four bytes, the trailer, which must stay at the end for Open to
    // find the archive. Five bytes are enough for a whole tag to be read from the junk.
    followedByJunk.insert(followedByJunk.end() - 4, {'j', 'u', 'n', 'k', '!'});
    for (const Bytes& bytes : {followedByTrailer, followedByJunk}) {
        ScriptArchive archive;
        ASSERT_EQ(kArchiveOk, OpenBytes(archive, bytes));
        std::string text;
        // Moves the generator to an unrelated state, so that the expected number can only come
        // from the search seeding it again.
        SeedGenerator(1);
        EXPECT_EQ(kArchiveNoEntry, Extract(archive, "three", &text));
        EXPECT_EQ(expected, NextRandom());
        SeedGenerator(1);
        EXPECT_EQ(kArchiveNoEntry, archive.ExtractToFile("three", PathOf("three").c_str()));
        EXPECT_EQ(expected, NextRandom());
    }
}

TEST_F(ScriptArchiveTest, EmptyEntriesGiveAnEmptyBlockAndAnEmptyFile) {
    ScriptArchive archive;
    ASSERT_EQ(
        kArchiveOk,
        OpenBytes(archive, BuildArchive({Stored("stored", ""), Compressed("compressed", "")})));
    for (const char* name : {"stored", "compressed"}) {
        // Extract assigns the text only on success, so the start value would remain if the block
        // were not delivered. An empty entry still has a block, which holds just the terminator.
        std::string text = "not empty";
        EXPECT_EQ(kArchiveOk, Extract(archive, name, &text)) << name;
        EXPECT_EQ("", text);
        std::string destination = PathOf(std::string(name) + ".out");
        // Old content in the destination shows that extracting an empty entry cuts the file to
        // nothing and does not skip the write.
        Write(fixtures::ToBytes("old content"), std::string(name) + ".out");
        EXPECT_EQ(kArchiveOk, archive.ExtractToFile(name, destination.c_str())) << name;
        EXPECT_TRUE(std::filesystem::exists(destination));
        EXPECT_EQ(0u, std::filesystem::file_size(destination)) << name;
    }
}

TEST_F(ScriptArchiveTest, LargeEntriesCrossTheReadAndWriteChunks) {
    std::string big;
    // The pattern repeats every 338 characters. A block of a power of two in size is not a
    // multiple of that, so one that was lost, doubled or put in the wrong place changes the text.
    for (int i = 0; i < 300000; ++i)
        big += char('A' + (i * 7 + i / 13) % 26);
    std::string repeated;
    for (int i = 0; i < 60000; ++i)
        repeated += "FileAppend, line, out.txt\n";
    ScriptArchive archive;
    // The stored entry has 1,200,000 bytes and the compressed one unpacks to 60000 lines of 26
    // characters, 1,560,000 bytes. The first goes into memory and the second into a file.
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({Stored("big", big + big + big + big),
                                                           Compressed("repeated", repeated)})));
    std::string text;
    EXPECT_EQ(kArchiveOk, Extract(archive, "big", &text));
    EXPECT_EQ(big + big + big + big, text);
    EXPECT_EQ(kArchiveOk, archive.ExtractToFile("repeated", PathOf("r.txt").c_str()));
    EXPECT_EQ(repeated, ReadFileText(PathOf("r.txt")));
}

TEST_F(ScriptArchiveTest, LongestStringsAreRead) {
    ArchiveLayout layout;
    // All three strings are at their limit: 259 for the header, 263 for the name and the auxiliary
    // string. Tests below use one character more and expect a refusal.
    layout.header = std::string(259, 'h');
    Entry e = Stored(std::string(263, 'n'), "data");
    e.aux = std::string(263, 'a');
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({e}, layout)));
    std::string text;
    EXPECT_EQ(kArchiveOk, Extract(archive, e.name.c_str(), &text));
    EXPECT_EQ("data", text);
}

TEST_F(ScriptArchiveTest, OpensThroughADriveLetter) {
    sim::SetDriveRoot('C', dir_.c_str());
    Write(BuildArchive({Stored("x", "through C:")}), "prog.exe");
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk, archive.Open("C:\\prog.exe"));
    // The destination goes through the same drive mapping as the program file, and the drive
    // letter may be in either case.
    EXPECT_EQ(kArchiveOk, archive.ExtractToFile("x", "c:\\x.txt"));
    EXPECT_EQ("through C:", ReadFileText(PathOf("x.txt")));
}

// ---- Refused archives ----

TEST_F(ScriptArchiveTest, OpenRefusesWhatIsNotAnArchive) {
    Bytes good = BuildArchive({Stored("a", "1")});
    // The archive begins right behind the image. Its signature takes the 16 bytes from here, and
    // the version is the byte at start + 16. The last four bytes of the file, the trailer, hold
    // this offset, lowest byte first.
    size_t start = ArchiveLayout().image.size();
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes trailerOutside = good;
    // Cutting four bytes and appending four replaces the trailer while the file keeps its length,
    // so good.size() is still the true size for the offsets below.
    trailerOutside.resize(trailerOutside.size() - 4);
    fixtures::PutLE32(trailerOutside, uint32_t(good.size()) + 100);
    Bytes trailerAtEnd = good;
    trailerAtEnd.resize(trailerAtEnd.size() - 4);
    // Only ten bytes are left from this offset to the end of the file, fewer than the 16 of the
    // signature.
    fixtures::PutLE32(trailerAtEnd, uint32_t(good.size() - 10));
    Bytes trailerHuge = good;
    trailerHuge.resize(trailerHuge.size() - 4);
    // Adding the 16 bytes of the signature to this offset gives exactly 2^32, which is 0 in 32
    // bits. A bounds check done in that width would let it pass.
    fixtures::PutLE32(trailerHuge, 0xFFFFFFF0u);
    ArchiveLayout longHeader;
    longHeader.header = std::string(260, 'h');
    ArchiveLayout forgedLength;
    forgedLength.headerLength = 0x7FFFFFFF;
    ArchiveLayout version2;
    version2.version = 2;
    struct Case {
        const char* what;
        Bytes bytes;
        int expected;
    };
    // Files of fewer than four bytes have no room for a trailer. Four zero bytes do form one,
    // pointing to offset 0, but the signature does not fit behind it. The codes tell how far Open
    // came: signature, then version, then header string.
    const Case cases[] = {
        {"empty file", {}, kArchiveBadSignature},
        {"three bytes", {1, 2, 3}, kArchiveBadSignature},
        {"four zero bytes", {0, 0, 0, 0}, kArchiveBadSignature},
        {"signature differs in its last byte", with(start + 15, 0x9D), kArchiveBadSignature},
        {"signature differs in its first byte", with(start, 0xF3), kArchiveBadSignature},
        {"trailer beyond the file", trailerOutside, kArchiveBadSignature},
        {"signature cut by the end of the file", trailerAtEnd, kArchiveBadSignature},
        {"trailer far beyond the file", trailerHuge, kArchiveBadSignature},
        {"version 2", BuildArchive({Stored("a", "1")}, version2), kArchiveBadVersion},
        {"version 0", with(start + 16, 0), kArchiveBadVersion},
        {"header string of 260 bytes", BuildArchive({}, longHeader), kArchiveDamaged},
        {"header length beyond the file", BuildArchive({}, forgedLength), kArchiveDamaged},
    };
    for (const Case& c : cases) {
        ScriptArchive archive;
        EXPECT_EQ(c.expected, OpenBytes(archive, c.bytes)) << c.what;
        std::string text;
        // After a refusal the archive has to count as not open, not as open with a part of its
        // fields filled.
        EXPECT_EQ(kArchiveCannotOpen, Extract(archive, "a", &text)) << c.what;
        // Closing is allowed when nothing is open, and allowed twice.
        archive.Close();
        archive.Close();
    }
    ScriptArchive archive;
    EXPECT_EQ(kArchiveCannotOpen, archive.Open(PathOf("no such file").c_str()));
    // Linux lets a directory be opened for reading, so this needs an answer of its own and not
    // just a failed open.
    EXPECT_EQ(kArchiveCannotOpen, archive.Open(dir_.c_str()));  // a directory
    EXPECT_EQ(kArchiveCannotOpen, archive.Open(nullptr));
}

TEST_F(ScriptArchiveTest, RefusesDamagedEntriesWithoutTouchingTheDestination) {
    // Builds an entry from single tokens and a length the stream claims, which need not fit
    // together. Compressed, used for the other cases, starts from a proper text.
    auto compressedWith = [](const std::vector<fixtures::Token>& tokens, uint32_t total) {
        Entry e;
        e.name = "bad";
        e.flag = archive::kFlagCompressed;
        e.data = fixtures::EncodeStream(tokens, total);
        return e;
    };
    std::vector<fixtures::Token> abc = {fixtures::Literal('a'), fixtures::Literal('b'),
                                        fixtures::Literal('c')};
    struct Case {
        const char* what;
        Entry entry;
    };
    std::vector<Case> cases;
    {
        // One entry is changed step by step, and push_back stores a copy each time, so a case
        // keeps the values it had at that moment. The order of these lines matters: a field set
        // for one case stays set for the next.
        Entry e = Stored("bad", "stored data");
        e.fullSize = 100;
        cases.push_back({"stored, U larger than S", e});
        e.fullSize = 3;
        cases.push_back({"stored, U smaller than S", e});
        e.fullSize = -1;
        e.storedSize = 0x7FFFFFF0;
        cases.push_back({"stored, S beyond the file", e});
        e.storedSize = 0xFFFFFFFF;
        cases.push_back({"stored, S and U at their largest", e});
    }
    {
        Entry e = Compressed("bad", "abcabcabcabc");
        // Leaves out the 8 byte header of the stream and counts 8 output bytes for each byte
        // behind it, then asks for one more. With 10 bytes behind the header that makes 81.
        e.fullSize = int64_t(e.data.size() - 8) * 8 + 1;
        cases.push_back({"compressed, U more than the stream can give", e});
        e.fullSize = 0xFFFFFFFF;
        cases.push_back({"compressed, U at its largest", e});
        // The text has 12 characters, so the size is wrong by just one and has to be compared with
        // the length in the stream itself.
        e.fullSize = 13;
        cases.push_back({"compressed, U differs from the stream's length", e});
        e.fullSize = -1;
        e.data[0] = 'X';
        cases.push_back({"compressed, wrong magic", e});
        Entry cut = Compressed("bad", "abcabcabcabc");
        // One byte short of the 8 byte header, so a reader that fetched the header without
        // checking the size would run past the data.
        cut.data.resize(7);
        cut.fullSize = 0;
        cases.push_back({"compressed, stream shorter than its header", cut});
        Entry beyond = Compressed("bad", "abc");
        beyond.storedSize = 0x10000;
        cases.push_back({"compressed, S beyond the file", beyond});
    }
    // The match is the first token, so there is no output yet that it could copy from.
    cases.push_back({"match before the output", compressedWith({fixtures::Match(3, 3)}, 3)});
    {
        std::vector<fixtures::Token> t = abc;
        // Three literals and a match of 5 make 8 characters, but the stream claims 6. The copy
        // would run 2 characters past the end of the output.
        t.push_back(fixtures::Match(3, 5));
        cases.push_back({"match past the length", compressedWith(t, 6)});
    }
    // Three tokens are there for a claimed length of 12, so the decoder runs out of input and must
    // not hand back the part it has.
    cases.push_back({"stream ends early", compressedWith(abc, 12)});

    for (const Case& c : cases) {
        std::vector<Entry> entries = {Stored("good", "fine"), c.entry};
        ScriptArchive archive;
        ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive(entries))) << c.what;
        std::string text;
        EXPECT_EQ(kArchiveDamaged, Extract(archive, "bad", &text)) << c.what;
        // Both ways of extracting must refuse the entry, and the old content shows that the data
        // is checked before the destination is opened for writing.
        std::string destination = Write(fixtures::ToBytes("keep me"), "dest.txt");
        EXPECT_EQ(kArchiveDamaged, archive.ExtractToFile("bad", destination.c_str())) << c.what;
        EXPECT_EQ("keep me", ReadFileText(destination)) << c.what;
        // A damaged entry does not spoil the archive: the intact one in front of it can still be
        // extracted afterwards.
        EXPECT_EQ(kArchiveOk, Extract(archive, "good", &text)) << c.what;
        EXPECT_EQ("fine", text);
    }
}

// Runs one extraction in a child process whose address space allows 256 MB
// more than it uses now: an allocation that a forged size asks for fails
// there, and the extraction's code becomes the exit code.
void ExtractWithLittleMemory(const std::string& path, const char* name) {
    // The first number in statm is the size of the process in pages. Times the page size it is
    // what the address space takes up now, to which 256 << 20 bytes are added. The codes 100 to
    // 102 mark a failed preparation, so that it is not mistaken for the result of the extraction.
    long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) _exit(100);
    fclose(statm);
    rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    struct rlimit rl = {limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(101);
    ScriptArchive archive;
    if (archive.Open(path.c_str()) != kArchiveOk) _exit(102);
    uint8_t* block = nullptr;
    uint32_t size = 0;
    // Ends the child at once, without running exit handlers or static destructors of the test
    // program copied into it.
    _exit(archive.ExtractToMemory(name, &block, &size));
}

TEST_F(ScriptArchiveTest, ForgedSizesAllocateNothing) {
    Entry stored = Stored("stored", "tiny");
    // Claims almost 4 GB for an entry of four bytes, far beyond the 256 MB the child may still
    // take. The size has to be compared with the file before any memory is asked for.
    stored.storedSize = 0xFFFFFFFF;
    Entry compressed = Compressed("compressed", "tiny");
    compressed.fullSize = 0xFFFFFFFF;
    std::string path = Write(BuildArchive({stored}), "stored.exe");
    // The statement runs in a child process, so the memory limit set there does not reach the
    // tests that follow.
    EXPECT_EXIT(ExtractWithLittleMemory(path, "stored"), ::testing::ExitedWithCode(kArchiveDamaged),
                "");
    path = Write(BuildArchive({compressed}), "compressed.exe");
    EXPECT_EXIT(ExtractWithLittleMemory(path, "compressed"),
                ::testing::ExitedWithCode(kArchiveDamaged), "");
}

TEST_F(ScriptArchiveTest, RefusesEntriesWhoseStringsBreakTheLimits) {
    Entry longName = Stored(std::string(264, 'n'), "x");
    Entry longAux = Stored("a", "x");
    longAux.aux = std::string(264, 'a');
    Entry good = Stored("later", "found?");
    for (const Entry& bad : {longName, longAux}) {
        ScriptArchive archive;
        // Open succeeds although the first entry breaks a limit, because the entries are read only
        // when a name is searched for.
        ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({bad, good})));
        char aux[264];
        // The search has to read its way past the bad entry to reach this one, so it fails even
        // though the entry it wants is intact. Asking for the bad entry by its own name fails in
        // the same way.
        EXPECT_EQ(kArchiveDamaged, archive.FindEntry("later", aux));  // from the first entry
        std::string text;
        EXPECT_EQ(kArchiveDamaged, Extract(archive, "later", &text));
        EXPECT_EQ(kArchiveDamaged, Extract(archive, bad.name.c_str(), &text));
    }
}

TEST_F(ScriptArchiveTest, RefusesAnEntryListCutShort) {
    Bytes full = BuildArchive({Stored("first", "1"), Stored("second entry", "2")});
    size_t start = ArchiveLayout().image.size();
    // An archive with just the first entry ends with the trailer, so its size less those four
    // bytes is the offset at which the second entry begins.
    size_t secondEntry = BuildArchive({Stored("first", "1")}).size() - 4;
    // Cut inside the second entry's name, its sizes, and its data; the
    // trailer stays at the end, so the cut entry runs into it.
    for (size_t keep : {secondEntry + 10, secondEntry + 25, secondEntry + 33}) {
        Bytes cut(full.begin(), full.begin() + keep);
        // The new trailer still points to the start of the archive, so Open finds an intact
        // signature and header and succeeds.
        fixtures::PutLE32(cut, uint32_t(start));
        ScriptArchive archive;
        ASSERT_EQ(kArchiveOk, OpenBytes(archive, cut));
        std::string text;
        EXPECT_EQ(kArchiveOk, Extract(archive, "first", &text));
        // The bytes of the trailer are read as part of the cut entry, so the exact code may differ
        // from cut to cut. What counts is that the entry is not delivered and that a cut list is
        // not reported as a plain miss.
        EXPECT_NE(kArchiveOk, Extract(archive, "second entry", &text)) << keep;
        EXPECT_NE(kArchiveNoEntry, Extract(archive, "third", &text)) << keep;
    }
}

TEST_F(ScriptArchiveTest, EarlierEntryRunningPastTheFileStopsTheSearch) {
    Entry runaway = Stored("runaway", "data");
    // Both sizes get the same value, so the entry cannot be refused for a stored size that differs
    // from the full one. What is left to notice is that skipping its data leads past the end of
    // the file.
    runaway.storedSize = 1000000;
    runaway.fullSize = 1000000;
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({runaway, Stored("after", "x")})));
    std::string text;
    EXPECT_EQ(kArchiveDamaged, Extract(archive, "after", &text));
}

TEST_F(ScriptArchiveTest, ExtractToFileReportsDestinationFailures) {
    ScriptArchive archive;
    ASSERT_EQ(kArchiveOk, OpenBytes(archive, BuildArchive({Stored("a", "content")})));
    // A missing directory, a directory as the destination and a null path all fail before anything
    // is written and share one code.
    EXPECT_EQ(kArchiveCannotCreate,
              archive.ExtractToFile("a", PathOf("missing dir/out.txt").c_str()));
    EXPECT_EQ(kArchiveCannotCreate, archive.ExtractToFile("a", dir_.c_str()));
    EXPECT_EQ(kArchiveCannotCreate, archive.ExtractToFile("a", nullptr));
    // The full device takes the file but none of its bytes.
    EXPECT_EQ(kArchiveWriteFailed, archive.ExtractToFile("a", "/dev/full"));
    // The old content is longer than the entry, so its tail would show if the file were not cut.
    std::string destination = Write(fixtures::ToBytes("a much longer old content"), "d.txt");
    EXPECT_EQ(kArchiveOk, archive.ExtractToFile("a", destination.c_str()));
    EXPECT_EQ("content", ReadFileText(destination));
}

TEST_F(ScriptArchiveTest, ReopeningSwitchesToTheNewFile) {
    ScriptArchive archive;
    // The files have different names because the first is still open when the second is written.
    ASSERT_EQ(kArchiveOk, archive.Open(Write(BuildArchive({Stored("a", "one")}), "1.exe").c_str()));
    ASSERT_EQ(kArchiveOk, archive.Open(Write(BuildArchive({Stored("a", "two")}), "2.exe").c_str()));
    std::string text;
    EXPECT_EQ(kArchiveOk, Extract(archive, "a", &text));
    EXPECT_EQ("two", text);
    // A failed Open does not fall back to the file that was open before: the extraction after it
    // reports that nothing is open.
    EXPECT_EQ(kArchiveBadSignature, archive.Open(Write({9, 9, 9}, "3.exe").c_str()));
    EXPECT_EQ(kArchiveCannotOpen, Extract(archive, "a", &text));
}

// ---- Signed program files ----

// A PE stand-in of `imageLength` bytes with the archive of one entry behind it.
Bytes ProgramWithArchive(size_t imageLength, bool pe32plus = false) {
    // Only the image is replaced, so the archive and its trailer are built as in the other tests,
    // with offsets that follow from the length of the image.
    ArchiveLayout layout;
    layout.image = pe_fixtures::PeStandIn(imageLength, pe32plus);
    return BuildArchive({Stored("a", "content")}, layout);
}

TEST_F(ScriptArchiveTest, FindsTheTrailerInFrontOfTheCertificateTableAfterAnyPadding) {
    const size_t unpadded = ProgramWithArchive(400).size();
    for (bool pe32plus : {false, true}) {
        for (size_t padding = 0; padding <= 7; ++padding) {
            // An image length that leaves `padding` bytes to the next multiple of 8.
            size_t image = 400 + (8 - (unpadded + padding) % 8) % 8;
            Bytes signedFile = ProgramWithArchive(image, pe32plus);
            size_t before = signedFile.size();
            pe_fixtures::AppendCertificateTable(signedFile);
            // Confirms the arithmetic above: the file grew by exactly the wanted padding and the
            // 40 bytes of the table. Otherwise the loop might test the same padding twice.
            ASSERT_EQ(before + padding + 40, signedFile.size()) << padding;
            ScriptArchive archive;
            ASSERT_EQ(kArchiveOk, OpenBytes(archive, signedFile)) << padding << " " << pe32plus;
            std::string text;
            EXPECT_EQ(kArchiveOk, Extract(archive, "a", &text)) << padding;
            EXPECT_EQ("content", text);
        }
    }
}

TEST_F(ScriptArchiveTest, ChecksTheSecurityDirectoryLikeEveryOtherSize) {
    Bytes unsignedFile = ProgramWithArchive(400);
    Bytes tableInside = unsignedFile;  // names bytes of the image: the trailer ends the file
    // Bytes 360 to 375 lie within the image of 400 bytes, so this table does not end the file and
    // must not draw the search for the trailer away from the end.
    pe_fixtures::SetSecurityDirectory(tableInside, 360, 16);
    Bytes pastTheEnd = unsignedFile;
    // Starts 8 bytes before the end and claims 40, so it reaches 32 bytes beyond the file.
    pe_fixtures::SetSecurityDirectory(pastTheEnd, uint32_t(unsignedFile.size() - 8), 40);
    Bytes wrapping = unsignedFile;
    // The sum is 0x100000010, which becomes 0x10 in 32 bits and would look like an end well inside
    // the file.
    pe_fixtures::SetSecurityDirectory(wrapping, 0xFFFFFFF0u, 0x20);
    Bytes signedWithoutArchive = fixtures::ToBytes(pe_fixtures::PeStandIn(400));
    pe_fixtures::AppendCertificateTable(signedWithoutArchive);
    Bytes tableOverArchive = unsignedFile;  // a table that swallows the trailer
    // This table fits the file exactly, ending where the file ends. The trailer is then looked for
    // in front of it, while the real one lies inside the table.
    pe_fixtures::SetSecurityDirectory(tableOverArchive, uint32_t(unsignedFile.size() - 8), 8);
    struct Case {
        const char* what;
        Bytes bytes;
        int expected;
    };
    const Case cases[] = {
        {"unsigned", unsignedFile, kArchiveOk},
        {"table inside the file", tableInside, kArchiveOk},
        {"table past the end of the file", pastTheEnd, kArchiveBadSignature},
        {"table offset and size wrap around", wrapping, kArchiveBadSignature},
        {"signed, no archive", signedWithoutArchive, kArchiveBadSignature},
        {"table over the trailer", tableOverArchive, kArchiveBadSignature},
    };
    for (const Case& c : cases) {
        ScriptArchive archive;
        EXPECT_EQ(c.expected, OpenBytes(archive, c.bytes)) << c.what;
        std::string text;
        if (c.expected == kArchiveOk) {
            EXPECT_EQ(kArchiveOk, Extract(archive, "a", &text)) << c.what;
            EXPECT_EQ("content", text) << c.what;
        }
    }
}

}  // namespace
