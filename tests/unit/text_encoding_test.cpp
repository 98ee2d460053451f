// The encoding step that parvelc and parvel-sim share: what it stores for
// comment lines, how it names UTF-16 and UTF-32 text, and the double-byte
// characters whose second byte changes a line's meaning.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/script_check.h"
#include "tools/parvelc/text_encoding.h"

namespace {

std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += std::string(1, c) + '\0';
    return out;
}
std::string Utf16Be(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += std::string(1, '\0') + c;
    return out;
}
std::string Utf32Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += std::string(1, c) + std::string(3, '\0');
    return out;
}
std::string Utf32Be(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += std::string(3, '\0') + c;
    return out;
}

TEST(TextEncoding, NamesUtf16AndUtf32TextWithAndWithoutAMark) {
    const std::string kScript = "MsgBox, 0, Hi, Hello\r\n";
    struct Case {
        std::string bytes;
        const char* name;
    } cases[] = {
        {"\xFF\xFE" + Utf16Le(kScript), "UTF-16 (little-endian) text with a byte-order mark"},
        {"\xFE\xFF" + Utf16Be(kScript), "UTF-16 (big-endian) text with a byte-order mark"},
        {Utf16Le(kScript), "UTF-16 (little-endian) text without a byte-order mark"},
        {Utf16Be(kScript), "UTF-16 (big-endian) text without a byte-order mark"},
        {std::string("\xFF\xFE\0\0", 4) + Utf32Le(kScript),
         "UTF-32 (little-endian) text with a byte-order mark"},
        {std::string("\0\0\xFE\xFF", 4) + Utf32Be(kScript),
         "UTF-32 (big-endian) text with a byte-order mark"},
        {Utf32Le(kScript), "UTF-32 (little-endian) text without a byte-order mark"},
        {Utf32Be(kScript), "UTF-32 (big-endian) text without a byte-order mark"},
        {kScript, ""},
        {"\xEF\xBB\xBF" + kScript, ""},
        {"Send, caf\xE9\n", ""},
        {std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0",
                     20),
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, parvelc::WideTextName(c.bytes)) << c.name;
        parvelc::EncodedScript encoded = parvelc::EncodeScript(c.bytes, "1252");
        EXPECT_EQ(*c.name != '\0', encoded.Refused()) << c.name;
    }
}

// Every check option, --no-check included, refuses such text, by its name.
TEST(TextEncoding, CheckerRefusesWideTextEvenUnchecked) {
    for (bool findMistakes : {true, false}) {
        parvelc::CheckOptions options;
        options.findMistakes = findMistakes;
        parvelc::CheckResult result = parvelc::CheckScript(Utf32Le("Sleep, 1\n"), options);
        EXPECT_TRUE(result.refused);
        ASSERT_FALSE(result.diagnostics.empty());
        EXPECT_NE(std::string::npos, result.diagnostics[0].message.find("UTF-32 (little-endian)"))
            << result.diagnostics[0].message;
    }
}

// The compiler, --no-check or not: wide text is never written as a program;
// a comment the code page cannot hold is no reason to refuse one.
TEST(TextEncoding, CompilerRefusesWideTextAndKeepsCommentsOfOtherCharacters) {
    TempDir temp("parvelc-encoding");
    const std::string dir = temp.Path();
    std::ofstream(dir + "/parvel.exe", std::ios::binary) << "MZ runtime image";
    std::ofstream(dir + "/wide.aut", std::ios::binary) << "\xFF\xFE" + Utf16Le("Sleep, 1\r\n");
    std::ofstream(dir + "/bare.aut", std::ios::binary) << Utf16Le("Sleep, 1\r\n");
    std::ofstream(dir + "/note.aut", std::ios::binary) << "; \xE4\xB8\xAD\nSleep, 1\n";
    auto compile = [&](const std::string& name, bool check, std::string* err) {
        std::vector<std::string> args = {dir + "/" + name, "--runtime", dir + "/parvel.exe"};
        if (!check) args.push_back("--no-check");
        std::string out;
        err->clear();
        return parvelc::RunParvelc(args, dir + "/parvelc", out, *err);
    };
    std::string err;
    for (bool check : {true, false}) {
        EXPECT_EQ(1, compile("wide.aut", check, &err));
        EXPECT_NE(std::string::npos, err.find("UTF-16 (little-endian) text with a byte-order mark"))
            << err;
        EXPECT_EQ(1, compile("bare.aut", check, &err));
        EXPECT_NE(std::string::npos,
                  err.find("UTF-16 (little-endian) text without a byte-order mark"))
            << err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/wide.exe"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/bare.exe"));
        EXPECT_EQ(0, compile("note.aut", check, &err)) << err;
        EXPECT_NE(std::string::npos, err.find("note.aut:1:3: note: the character U+4E2D")) << err;
    }
}

struct StoredCase {
    const char* bytes;
    const char* encoding;
    const char* stored;
    const char* findings;  // the diagnostics after the conversion note
    bool refused;
};

TEST(TextEncoding, CommentCharactersOutsideTheCodePageAreStoredAsQuestionMarks) {
    const StoredCase cases[] = {
        {"; \xE4\xB8\xAD\xE6\x96\x87\nSleep, 1\n", "1252", "; ??\nSleep, 1\n",
         "s.aut:1:3: note: the character U+4E2D of this comment has no place in Windows-1252: it "
         "is stored as '?' (the program never reads comments)\n"
         "s.aut:1:4: note: the character U+6587 of this comment has no place in Windows-1252: it "
         "is stored as '?' (the program never reads comments)\n",
         false},
        {"Sleep, 1\r\n  \t;\xE4\xB8\xAD\r\n", "1252", "Sleep, 1\r\n  \t;?\r\n",
         "s.aut:2:5: note: the character U+4E2D of this comment has no place in Windows-1252: it "
         "is stored as '?' (the program never reads comments)\n",
         false},
        // A ';' later in a line is part of the line, not a comment.
        {"Sleep, 1 ; \xE4\xB8\xAD\n", "1252", "Sleep, 1 ; ?\n",
         "s.aut:1:12: error: the character U+4E2D has no place in Windows-1252: choose another "
         "with --encoding CODEPAGE, or keep the bytes with --encoding raw\n",
         true},
    };
    for (const StoredCase& c : cases) {
        parvelc::CheckOptions options;
        options.encoding = c.encoding;
        options.findMistakes = false;
        parvelc::CheckResult result = parvelc::CheckScript(c.bytes, options);
        EXPECT_EQ(c.stored, result.stored) << c.bytes;
        result.diagnostics.erase(result.diagnostics.begin());  // "stored in Windows-1252"
        EXPECT_EQ(c.findings, parvelc::FormatDiagnostics("s.aut", result.diagnostics)) << c.bytes;
        EXPECT_EQ(c.refused, result.refused) << c.bytes;
    }
}

TEST(TextEncoding, DoubleByteCharactersWhoseSecondByteIsASignAreFlagged) {
    struct Case {
        const char* bytes;
        const char* encoding;
        const char* findings;
    } cases[] = {
        // U+8868 is 95 5C in code page 932: "\n" follows, a line break.
        {"FileAppend, \xE8\xA1\xA8n, C:\\\\log.txt\n", "932",
         "s.aut:1:13: warning: the character U+8868 takes two bytes in code page 932 and its "
         "second is a backslash: the runtime reads it with the next character as an escape; the "
         "line does not mean what it shows (write the character another way, or choose another "
         "code page)\n"},
        // U+8A31 is B3 5C in code page 950.
        {"Send, \xE8\xA8\xB1\n", "950",
         "s.aut:1:7: warning: the character U+8A31 takes two bytes in code page 950 and its "
         "second is a backslash: the runtime reads it with the next character as an escape; the "
         "line does not mean what it shows (write the character another way, or choose another "
         "code page)\n"},
        // Text already in the code page (Shift JIS), kept as it is.
        {"Sleep, 1\nSend, \x95\x5C\x95\x5C\n", "932",
         "s.aut:2:7: warning: this double-byte character takes two bytes in code page 932 and its "
         "second is a backslash: the runtime reads it with the next character as an escape; the "
         "line does not mean what it shows (write the character another way, or choose another "
         "code page)\n"
         "s.aut:2:8: warning: this double-byte character takes two bytes in code page 932 and its "
         "second is a backslash: the runtime reads it with the next character as an escape; the "
         "line does not mean what it shows (write the character another way, or choose another "
         "code page)\n"},
        // Comments are never read; single-byte pages have no second bytes.
        {"; \xE8\xA1\xA8\nSleep, 1\n", "932", ""},
        {"Send, \x95\x5C\n", "1252", ""},
        {"Send, \xE3\x81\x82\n", "932", ""},  // U+3042 is 82 A0: no sign
    };
    for (const Case& c : cases) {
        parvelc::CheckOptions options;
        options.encoding = c.encoding;
        options.findMistakes = false;
        parvelc::CheckResult result = parvelc::CheckScript(c.bytes, options);
        std::vector<parvelc::Diagnostic> warnings;
        for (const parvelc::Diagnostic& d : result.diagnostics) {
            if (d.severity != parvelc::Severity::Note) warnings.push_back(d);
        }
        EXPECT_EQ(c.findings, parvelc::FormatDiagnostics("s.aut", warnings)) << c.bytes;
        EXPECT_FALSE(result.refused) << c.bytes;
    }
}

TEST(TextEncoding, CodePageTextReadsBackAsUtf8) {
    EXPECT_EQ("Zo\xC3\xAB M\xC3\xBCller 5 \xE2\x82\xAC",
              parvelc::CodePageToUtf8("Zo\xEB M\xFCller 5 \x80", "1252"));
    EXPECT_EQ("\xD0\xB4", parvelc::CodePageToUtf8("\xE4", "1251"));
    EXPECT_EQ("\xE8\xA1\xA8", parvelc::CodePageToUtf8("\x95\x5C", "932"));
    EXPECT_EQ("plain", parvelc::CodePageToUtf8("plain", "1252"));
    // 0x81 has no character in 1252.
    EXPECT_EQ(
        "a\xEF\xBF\xBD"
        "b",
        parvelc::CodePageToUtf8("a\x81"
                                "b",
                                "1252"));
}

// Text is converted where it lies. A character that takes more bytes in
// the code page than in UTF-8 (Greek and Cyrillic letters in the stateful
// double-byte code page 930, where the system has it) cannot be written
// there; the text is then the same as each character converted alone.
TEST(TextEncoding, ConvertsTextWhoseCharactersGrowAsEachAlone) {
    const std::string kLetters[] = {"\xCE\xA9", "\xD0\x96", "a", "\xC3\xA9", "\n", ";"};
    for (const char* page : {"930", "1252", "932"}) {
        std::string text;
        std::string alone;
        for (int i = 0; i < 30; ++i) {
            const std::string& letter = kLetters[(i * 7 + i / 6) % 6];
            text += letter;
            alone += parvelc::EncodeScript(letter, page).text;
        }
        EXPECT_EQ(alone, parvelc::EncodeScript(text, page).text) << page;
    }
}

}  // namespace
