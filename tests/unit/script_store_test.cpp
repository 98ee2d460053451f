// The script store: cutting a script text into numbered lines, the main
// and adlib lists, fetching lines, finding labels, loading from the archive.
#include <string.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "format/archive_format.h"
#include "lang/text.h"
#include "package/script_archive.h"
#include "package/script_store.h"
#include "test_support.h"

namespace {

using Lines = std::vector<std::pair<int32_t, std::string>>;

// Walks the main list by its 1-based index until GetLine says no, so the loop needs no count. Each
// pair holds the number GetLine reports for the line, which can be higher than its index once
// blank or comment lines were skipped. The static buffer stays off the stack and is overwritten on
// each pass; the pair keeps its own copy.
Lines MainLines(const ScriptStore& store) {
    Lines lines;
    static char text[kTextSize];
    int32_t number = 0;
    for (int32_t i = 1; store.GetLine(i, text, &number); ++i)
        lines.emplace_back(number, text);
    // Ties the two views together: GetLine must succeed for exactly the indexes 1 to MainCount.
    EXPECT_EQ(int32_t(lines.size()), store.MainCount());
    return lines;
}

Lines AdlibLines(const ScriptStore& store) {
    Lines lines;
    static char text[kTextSize];
    int32_t number = 0;
    for (int32_t i = 1; store.GetAdlibLine(i, text, &number); ++i)
        lines.emplace_back(number, text);
    EXPECT_EQ(int32_t(lines.size()), store.AdlibCount());
    return lines;
}

// ASSERT_TRUE leaves only this helper when it fails; the calling test goes on with whatever was
// filed.
void File(ScriptStore& store, const std::string& text) {
    ASSERT_TRUE(store.FileLines(text.data(), uint32_t(text.size())));
}

int32_t Find(ScriptStore& store, const std::string& name) {
    static char buffer[16388];
    CopyText(buffer, name.c_str());
    return store.FindLabel(buffer);
}

// A run of breaks in any mix ends one line, so "a\r\n\r\nb" gives b number 2, while a line of
// blanks counts and moves b to 3. Comment lines and markers take numbers but are not filed: in the
// adlib case the markers use 2 and 4 and the comment 6, leaving 3, 5 and 7. A second marker does
// not switch back to the main list.
TEST(ScriptStore, SplitsIntoNumberedLines) {
    struct {
        const char* name;
        std::string text;
        Lines main;
        Lines adlib;
    } cases[] = {
        {"CR LF", "a\r\nb\r\nc", {{1, "a"}, {2, "b"}, {3, "c"}}, {}},
        {"LF", "a\nb\nc\n", {{1, "a"}, {2, "b"}, {3, "c"}}, {}},
        {"CR", "a\rb\rc\r", {{1, "a"}, {2, "b"}, {3, "c"}}, {}},
        {"blank line", "a\r\n\r\nb", {{1, "a"}, {2, "b"}}, {}},
        {"mixed run of breaks", "a\n\r\n\r\r\n\n\rb", {{1, "a"}, {2, "b"}}, {}},
        {"blanks-only line", "a\r\n  \t \r\nb", {{1, "a"}, {3, "b"}}, {}},
        {"leading break", "\r\na", {{2, "a"}}, {}},
        {"comments", "; note\n   ; note\nSleep, 10 ; note\n", {{3, "Sleep, 10 ; note"}}, {}},
        {"trimmed", " \tSend, x \t\r\n", {{1, "Send, x"}}, {}},
        {"empty text", "", {}, {}},
        {"only breaks", "\r\n\r\n", {}, {}},
        {"no final break", "only", {{1, "only"}}, {}},
        {"adlib section",
         "m\n[Adlib]\nx\n[ADLIB]\ny\n; c\nz",
         {{1, "m"}},
         {{3, "x"}, {5, "y"}, {7, "z"}}},
        {"indented marker", "m\n  [ADLIB]\nx", {{1, "m"}}, {{3, "x"}}},
        {"marker with more text", "[adlib] lines\nx", {}, {{2, "x"}}},
        {"not a marker", "[ADLI\nx", {{1, "[ADLI"}, {2, "x"}}, {}},
        {"marker on the first line",
         "[ADLIB]\r\nWinTitle, , Send, x",
         {},
         {{2, "WinTitle, , Send, x"}}},
    };
    // Each case files into a new store, so neither lines nor the adlib state carry over.
    for (const auto& c : cases) {
        ScriptStore store;
        File(store, c.text);
        EXPECT_EQ(c.main, MainLines(store)) << c.name;
        EXPECT_EQ(c.adlib, AdlibLines(store)) << c.name;
    }
}

// The text is cut every kMax characters and each piece takes the next number, so later lines
// shift: b is the second line of the first text but gets 3. A line of exactly kMax characters
// leaves no empty piece behind. With three leading blanks the first piece spends three of its
// characters on them, which pushes three a's into piece 2.
TEST(ScriptStore, CutsLongLinesIntoPiecesWithConsecutiveNumbers) {
    const size_t kMax = kMaxText;
    struct {
        const char* name;
        std::string text;
        Lines main;
    } cases[] = {
        {"20,000 characters",
         std::string(20000, 'a') + "\nb",
         {{1, std::string(kMax, 'a')}, {2, std::string(20000 - kMax, 'a')}, {3, "b"}}},
        {"exactly the limit",
         std::string(kMax, 'a') + "\r\nb",
         {{1, std::string(kMax, 'a')}, {2, "b"}}},
        {"one over", std::string(kMax + 1, 'a'), {{1, std::string(kMax, 'a')}, {2, "a"}}},
        // The cut counts characters before trimming.
        {"leading blanks",
         "   " + std::string(kMax, 'a'),
         {{1, std::string(kMax - 3, 'a')}, {2, "aaa"}}},
        // A piece of blanks is dropped but counted.
        {"blank tail", std::string(kMax, 'a') + "   \nb", {{1, std::string(kMax, 'a')}, {3, "b"}}},
    };
    for (const auto& c : cases) {
        ScriptStore store;
        File(store, c.text);
        EXPECT_EQ(c.main, MainLines(store)) << c.name;
    }
}

// Valid indexes here are 1 and 2 for the main list and 1 for the adlib list. Index 3 must fail
// even though an adlib line exists, since the lists do not run on into each other.
TEST(ScriptStore, GetLineBeyondTheListsChangesNothing) {
    ScriptStore store;
    File(store, "first\nsecond\n[ADLIB]\nadlib one");
    char text[kTextSize] = "untouched";
    // A value no line number can have, so that a write by a failing call would show.
    int32_t number = -7;
    for (int32_t index : {0, -1, 3, 1000}) {
        EXPECT_FALSE(store.GetLine(index, text, &number)) << index;
        EXPECT_STREQ("untouched", text);
        EXPECT_EQ(-7, number);
    }
    for (int32_t index : {0, 2})
        EXPECT_FALSE(store.GetAdlibLine(index, text, &number)) << index;
    EXPECT_STREQ("untouched", text);
    EXPECT_EQ(-7, number);

    // The same buffers must now change, which shows that the calls above could have written to
    // them. The adlib line has number 4 because the marker took 3.
    ASSERT_TRUE(store.GetLine(2, text, &number));
    EXPECT_STREQ("second", text);
    EXPECT_EQ(2, number);
    ASSERT_TRUE(store.GetAdlibLine(1, text, &number));
    EXPECT_STREQ("adlib one", text);
    EXPECT_EQ(4, number);

    // A store that never had text filed behaves like one with empty lists.
    ScriptStore empty;
    EXPECT_FALSE(empty.GetLine(1, text, &number));
    EXPECT_EQ(0, empty.MainCount());
}

TEST(ScriptStore, FindsLabelsAsALinearSearchWould) {
    ScriptStore store;
    File(store,
         "start: ; loop\n"  // 1: more than a label
         "start :\n"        // 2: a blank before the colon
         "START:\n"         // 3
         "Again:\n"         // 4
         "again:\n"         // 5: the first of equal labels wins
         "  My Label:  \n"  // 6: trimmed when filed
         "\xC4x:\n"         // 7: a byte beyond A to Z is not folded
         "Send, a:\n"       // 8: ends in a colon, but no query names it
         "[ADLIB]\n"
         "AdlibOnly:\n");
    struct {
        const char* name;
        int32_t index;
    } cases[] = {
        {"start", 3},  {"START", 3},     {"sTaRt", 3},    {"again", 4},
        {"AGAIN", 4},  {"my label", 6},  {"My Label", 6}, {"\xC4X", 7},
        {"\xE4x", 0},  {"adlibonly", 0}, {"nothing", 0},  {"start ", 2},
        {"start:", 0}, {"", 0},          {"Send, A", 8},  {"start  ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, Find(store, c.name)) << c.name;

    // The caller's buffer must be writable and have room for the colon and the terminator.
    char name[16388] = "start";
    store.FindLabel(name);
    EXPECT_STREQ("start:", name);  // the colon is appended in place
}

TEST(ScriptStore, LabelLookupMatchesALinearSearchOnALargeScript) {
    // Many labels, equal ones in different case, in random order: every
    // query must give what comparing it with each main line in turn gives.
    std::mt19937 random(12345);
    // The draws below happen in a fixed order from a fixed seed, so each run builds the same
    // script. Adding or moving a draw changes all the data after it.
    std::string text;
    std::vector<std::string> names;
    // Drawing 5000 names from 3000 numbers makes repeats certain. About a quarter of the names are
    // recorded but filed as a Sleep line instead, so some queries have no label to find. Labels
    // after i = 4000 fall in the adlib section and must not be found there.
    for (int i = 0; i < 5000; ++i) {
        std::string name = "L" + std::to_string(random() % 3000);
        if (random() % 2) name[0] = 'l';
        names.push_back(name);
        text += (random() % 4 == 0) ? "Sleep, 1\n" : name + ":\n";
        if (i == 4000) text += "[ADLIB]\n";
    }
    ScriptStore store;
    File(store, text);
    // Without adlib lines the test would no longer show that their labels are left out.
    ASSERT_GT(store.AdlibCount(), 0);
    // Every seventh name is enough, as each query scans up to the 4001 main lines.
    for (size_t q = 0; q < names.size(); q += 7) {
        std::string wanted = names[q] + ":";
        // Stays 0 if the scan reaches the end, the same value FindLabel gives for no match.
        int32_t expected = 0;
        char line[kTextSize];
        int32_t number;
        for (int32_t i = 1; store.GetLine(i, line, &number); ++i) {
            if (EqualsNoCase(line, wanted.c_str())) {
                expected = i;
                // Stopping at the first hit matters: with equal labels the lowest index is the
                // right answer.
                break;
            }
        }
        EXPECT_EQ(expected, Find(store, names[q])) << names[q];
    }
}

// Unlike FileLines, AddLine does not split: it files one line, drops what is past kMaxText and
// keeps the number it is given, so index 1 can carry number 9.
TEST(ScriptStore, AddLineKeepsAtMostTheLineLimit) {
    ScriptStore store;
    ASSERT_TRUE(store.AddLine(9, std::string(20000, 'x').c_str()));
    ASSERT_TRUE(store.AddAdlibLine(10, "adlib"));
    Lines main = MainLines(store);
    ASSERT_EQ(1u, main.size());
    EXPECT_EQ(9, main[0].first);
    EXPECT_EQ(std::string(kMaxText, 'x'), main[0].second);
    EXPECT_EQ((Lines{{10, "adlib"}}), AdlibLines(store));
}

TEST(ScriptStore, ClearStoreEmptiesBothListsAndTheLabels) {
    ScriptStore store;
    File(store, "Top:\nSleep, 1\n[ADLIB]\nx");
    // Looking the label up before clearing gives the store a chance to keep lookup data, which
    // ClearStore must then drop.
    ASSERT_EQ(1, Find(store, "top"));
    store.ClearStore();
    EXPECT_EQ(0, store.MainCount());
    EXPECT_EQ(0, store.AdlibCount());
    EXPECT_EQ(0, Find(store, "top"));
    char text[kTextSize];
    int32_t number;
    EXPECT_FALSE(store.GetLine(1, text, &number));
    store.ClearStore();  // twice is harmless

    // Top moves from index 1 to 2 in the new text, so a position left from before the clear would
    // be noticed.
    File(store, "Other:\nTop:");
    EXPECT_EQ(2, Find(store, "TOP"));
    EXPECT_EQ((Lines{{1, "Other:"}, {2, "Top:"}}), MainLines(store));
}

// Loading from the archive appended to a program file.

struct FixtureEntry {
    // Matched exactly by LoadScript, case included.
    std::string name;
    std::string data;
};

// Writes the low byte first whatever the byte order of the machine: 22 becomes 16 00 00 00 in hex.
void PutWord(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// The field is taken by value because ByteScrambler works in place; the caller's text stays plain,
// which ProgramFile needs for its sum over the header. An empty field is fine: &field[0] is valid
// and the length is 0.
void PutScrambled(std::string& out, std::string field, uint32_t seed) {
    ByteScrambler(reinterpret_cast<uint8_t*>(&field[0]), uint32_t(field.size()), seed);
    out += field;
}

// A program file: some image bytes, then an archive of stored entries laid
// out as the compiler writes it, then the trailer.
std::string ProgramFile(const std::vector<FixtureEntry>& entries,
                        const std::string& header = "parvel test") {
    using namespace archive;
    std::string file = "MZ not really an image";
    // The archive begins right after the 22 image bytes; this offset is what the trailer stores.
    uint32_t start = uint32_t(file.size());
    file.append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    file += char(kVersion);
    // Lengths go before the scrambled fields they describe, since the seed of the header and of
    // each name is built from its length.
    PutWord(file, uint32_t(header.size()) ^ kHeaderLengthMask);
    PutScrambled(file, header, uint32_t(header.size()) + kHeaderConstant);
    // The data seed depends on the sum of the plain header characters, so it must not be taken
    // from the scrambled bytes. Characters count as signed, so bytes from 0x80 up would lower it.
    // The default header gives 1130.
    int32_t headerSum = 0;
    for (char c : header)
        headerSum += int8_t(c);
    for (const FixtureEntry& entry : entries) {
        PutScrambled(file, std::string(kEntryTag, 4), kTagSeed);
        PutWord(file, uint32_t(entry.name.size()) ^ kNameLengthMask);
        PutScrambled(file, entry.name, uint32_t(entry.name.size()) + kNameConstant);
        // A length of zero: no bytes follow for this field, but its word must still be there to
        // keep the later ones in place.
        PutWord(file, 0 ^ kAuxLengthMask);
        file += char(kFlagStored);
        // Both size words are equal because a stored entry's data keeps its length.
        PutWord(file, uint32_t(entry.data.size()) ^ kSizeMask);
        PutWord(file, uint32_t(entry.data.size()) ^ kSizeMask);
        PutScrambled(file, entry.data, uint32_t(headerSum) + kDataConstant);
    }
    PutWord(file, start);
    return file;
}

class LoadScriptTest : public ProgramTest {
  protected:
    std::string WriteProgram(const std::string& content) {
        // One file per test: CTest runs the tests of this suite at the same time.
        std::string path = ::testing::TempDir() + "parvel_store_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".exe";
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
        return path;
    }
};

TEST_F(LoadScriptTest, FilesTheScriptEntry) {
    std::string path = WriteProgram(ProgramFile({
        {"setup.ini", "not the script"},
        {">PARVEL SCRIPT<", "; demo\r\nStart:\r\nSleep, 10\r\n\r\n[ADLIB]\r\nWin, , Send, x"},
    }));
    ScriptStore store;
    ASSERT_EQ(LoadResult::Loaded, store.LoadScript(path.c_str()));
    EXPECT_TRUE(sim::Boxes().empty());
    EXPECT_EQ((Lines{{2, "Start:"}, {3, "Sleep, 10"}}), MainLines(store));
    EXPECT_EQ((Lines{{5, "Win, , Send, x"}}), AdlibLines(store));
    EXPECT_EQ(1, Find(store, "start"));
}

TEST_F(LoadScriptTest, EmptyScriptEntryLoadsNothing) {
    std::string path = WriteProgram(ProgramFile({{">PARVEL SCRIPT<", ""}}));
    ScriptStore store;
    ASSERT_EQ(LoadResult::Loaded, store.LoadScript(path.c_str()));
    EXPECT_TRUE(sim::Boxes().empty());
    EXPECT_EQ(0, store.MainCount());
    EXPECT_EQ(0, store.AdlibCount());
}

// The store says why; start-up shows the box (startup_test).
TEST_F(LoadScriptTest, FailuresTellWhyAndLeaveTheStoreEmpty) {
    std::string good = ProgramFile({{">PARVEL SCRIPT<", "Sleep, 1"}});
    std::string badSignature = good;
    badSignature[22 + 15] ^= 1;  // the signature's last byte
    std::string badVersion = good;
    badVersion[22 + 16] = 2;
    struct {
        const char* name;
        std::string content;  // empty: no file at all
        LoadResult result;
    } cases[] = {
        {"no file", "", LoadResult::NoArchive},
        {"no archive", "MZ just an image, no archive behind it", LoadResult::NoArchive},
        {"wrong signature", badSignature, LoadResult::NoArchive},
        {"wrong version", badVersion, LoadResult::NoArchive},
        {"no script entry", ProgramFile({{"other", "Sleep, 1"}}), LoadResult::NoScript},
        {"name differs in case", ProgramFile({{">parvel script<", "Sleep, 1"}}),
         LoadResult::NoScript},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        std::string path = ::testing::TempDir() + "parvel_store_missing.exe";
        remove(path.c_str());
        if (!c.content.empty()) path = WriteProgram(c.content);
        ScriptStore store;
        store.AddLine(1, "left over");
        EXPECT_EQ(c.result, store.LoadScript(path.c_str())) << c.name;
        EXPECT_TRUE(sim::Boxes().empty()) << c.name;
        EXPECT_EQ(0, store.MainCount()) << c.name;
    }
}

}  // namespace
