// INI files as the INI commands rely on them: values written and read back,
// names without regard to case, missing entries giving the default.
#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/ini.h"

using namespace platform;

namespace {

constexpr const char* kIni = "ParvelContract.ini";  // in the Windows directory

class IniContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    std::string Read(const char* file, const char* section, const char* key,
                     uint32_t capacity = 256) {
        char out[256];
        ReadIniValue(file, section, key, "DEFAULT", out, capacity);
        return out;
    }
};

TEST_F(IniContract, AValueIsReadBackUnderAnyCaseOfItsNames) {
    ASSERT_TRUE(WriteIniValue(kIni, "Names", "Greeting", "hello there"));
    EXPECT_EQ("hello there", Read(kIni, "NAMES", "greeting"));
    ASSERT_TRUE(WriteIniValue(kIni, "names", "GREETING", "replaced"));
    EXPECT_EQ("replaced", Read(kIni, "Names", "Greeting"));
    // The file's name too matches without regard to case: one file.
    EXPECT_EQ("replaced", Read("PARVELCONTRACT.INI", "Names", "Greeting"));
    ASSERT_TRUE(WriteIniValue("parvelcontract.ini", "Names", "Other", "x"));
    EXPECT_EQ("x", Read(kIni, "Names", "Other"));
}

// An INI file named as a reserved device, in any case, with an extension
// or a directory before it, is that device, not a file.
TEST_F(IniContract, DeviceNamesAreNoIniFiles) {
    // NUL in any directory, even one that does not exist, is the null
    // device; what is written to it is read back, as the profile functions
    // keep the file (Wine's do; Windows' would read nothing from it).
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {
        {"NUL", "write=1 read=written delete=1"},
        {"nul.ini", "write=1 read=written delete=1"},
        {"C:\\no-such-dir\\Nul", "write=1 read=written delete=1"},
        {"CON", "write=0 read=DEFAULT delete=0"},
    };
    for (const Case& c : cases) {
        std::string line =
            WriteIniValue(c.file, "Device", "Key", "written") ? "write=1" : "write=0";
        line += " read=" + Read(c.file, "Device", "Key");
        line += DeleteIniKey(c.file, "Device", "Key") ? " delete=1" : " delete=0";
        EXPECT_EQ(c.expected, line) << c.file;
    }
}

TEST_F(IniContract, MissingFileSectionOrKeyGivesTheDefault) {
    ASSERT_TRUE(WriteIniValue(kIni, "Present", "Key", "1"));
    EXPECT_EQ("DEFAULT", Read(kIni, "Present", "Other"));
    EXPECT_EQ("DEFAULT", Read(kIni, "Absent", "Key"));
    EXPECT_EQ("DEFAULT", Read("ParvelContractNoSuchFile.ini", "Present", "Key"));
}

TEST_F(IniContract, ADeletedKeyGivesTheDefaultAndItsNeighboursStay) {
    ASSERT_TRUE(WriteIniValue(kIni, "Deleting", "Gone", "1"));
    ASSERT_TRUE(WriteIniValue(kIni, "Deleting", "Kept", "2"));
    EXPECT_TRUE(DeleteIniKey(kIni, "DELETING", "gone"));
    EXPECT_EQ("DEFAULT", Read(kIni, "Deleting", "Gone"));
    EXPECT_EQ("2", Read(kIni, "Deleting", "Kept"));
}

TEST_F(IniContract, ValuesAreTrimmedAndCutToTheCapacity) {
    ASSERT_TRUE(WriteIniValue(kIni, "Blanks", "Key", "inner  blanks  "));
    EXPECT_EQ("inner  blanks", Read(kIni, "Blanks", "Key"));
    ASSERT_TRUE(WriteIniValue(kIni, "Blanks", "Long", "abcdefgh"));
    EXPECT_EQ("abc", Read(kIni, "Blanks", "Long", 4));
}

// The INI commands pass empty names on as they are; this is what the
// system makes of them.
TEST_F(IniContract, EmptyNamesFollowTheSystemsRules) {
    // The empty section holds the keys before the first section.
    ASSERT_TRUE(WriteIniValue(kIni, "", "TopKey", "top"));
    ASSERT_TRUE(WriteIniValue(kIni, "Below", "TopKey", "below"));
    EXPECT_EQ("top", Read(kIni, "", "topkey"));
    EXPECT_EQ("below", Read(kIni, "Below", "TopKey"));
    EXPECT_TRUE(DeleteIniKey(kIni, "", "TopKey"));
    EXPECT_EQ("DEFAULT", Read(kIni, "", "TopKey"));
    EXPECT_EQ("below", Read(kIni, "Below", "TopKey"));
    // The empty key is a key like any other.
    ASSERT_TRUE(WriteIniValue(kIni, "EmptyKey", "k", "1"));
    EXPECT_TRUE(WriteIniValue(kIni, "EmptyKey", "", "v"));
    EXPECT_EQ("v", Read(kIni, "EmptyKey", ""));
    EXPECT_TRUE(DeleteIniKey(kIni, "EmptyKey", ""));
    EXPECT_EQ("DEFAULT", Read(kIni, "EmptyKey", ""));
    EXPECT_EQ("1", Read(kIni, "EmptyKey", "k"));
    // The empty file name names no file.
    EXPECT_FALSE(WriteIniValue("", "EmptyFile", "k", "v"));
    EXPECT_EQ("DEFAULT", Read("", "EmptyFile", "k"));
    EXPECT_FALSE(DeleteIniKey("", "EmptyFile", "k"));
}

// A line break in a section name is written as it is: it breaks the
// section's line in two, so the section is never found again, and the key
// below lands in the section before it.
TEST_F(IniContract, ALineBreakInASectionNameBreaksItsLine) {
    const char* file = "ParvelContractBreaks.ini";
    struct {
        const char* section;
        const char* key;
    } cases[] = {{"Line\nFeed", "AfterFeed"},
                 {"Carriage\rReturn", "AfterReturn"},
                 {"Both\r\nBreaks", "AfterBoth"}};
    ASSERT_TRUE(WriteIniValue(file, "Before", "First", "1"));
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteIniValue(file, c.section, c.key, "value")) << c.key;
        EXPECT_EQ("DEFAULT", Read(file, c.section, c.key)) << c.key;
        EXPECT_EQ("value", Read(file, "Before", c.key)) << c.key;
    }
    EXPECT_EQ("1", Read(file, "Before", "First"));
}

TEST_F(IniContract, KeysMayHoldCommas) {
    ASSERT_TRUE(WriteIniValue(kIni, "Commas", "a,b", "x, y"));
    EXPECT_EQ("x, y", Read(kIni, "Commas", "A,B"));
}

}  // namespace
