// The registry and INI files as the registry and INI commands rely on them:
// values written and read back, names without regard to case, missing
// values failing and missing INI entries giving the default.
#include <string.h>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/ini.h"
#include "platform/registry.h"

using namespace platform;

namespace {

// Exercises the platform layer's registry and INI calls with two separate fixtures.
// RegistryContract creates one key before each test, writes through key_ and reads through another
// handle opened with kKeyRead, often by way of Query. IniContract writes entries to one INI file
// and reads them through Read, which always offers the text DEFAULT, so a missing entry shows up
// as that text. The key and the INI file are shared between tests, so each test keeps to value
// names or sections of its own.
constexpr const char* kKey = "Software\\ParvelContract\\Registry";

class RegistryContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        ASSERT_TRUE(CreateRegistryKey(kRootCurrentUser, kKey, &key_));
    }
    void TearDown() override {
        // SetUp may have stopped at its ASSERT before a key was made, and TearDown still runs
        // then; the null check covers that case.
        if (key_ != nullptr) CloseRegistryKey(key_);
    }
    // Queries through a key opened for reading, as RegRead does.
    bool Query(const char* name, void* data, uint32_t* size) {
        RegistryKey read = nullptr;
        // A key that cannot be opened and a value that cannot be read both give false.
        if (!OpenRegistryKey(kRootCurrentUser, kKey, kKeyRead, &read)) return false;
        bool ok = QueryRegistryValue(read, name, data, size);
        CloseRegistryKey(read);
        return ok;
    }
    RegistryKey key_ = nullptr;  // opened for writing
};

TEST_F(RegistryContract, AStringIsReadBackUnderAnyCaseOfItsNames) {
    // The 6 bytes are the five letters and the terminating zero, and the query must report the
    // same count.
    ASSERT_TRUE(SetRegistryValue(key_, "Greeting", kRegString, "hello", 6));
    RegistryKey read = nullptr;
    ASSERT_TRUE(
        OpenRegistryKey(kRootCurrentUser, "SOFTWARE\\parvelcontract\\REGISTRY", kKeyRead, &read));
    char data[16] = {};
    uint32_t size = sizeof data;
    EXPECT_TRUE(QueryRegistryValue(read, "gREETING", data, &size));
    EXPECT_EQ(6u, size);
    EXPECT_STREQ("hello", data);
    CloseRegistryKey(read);
}

TEST_F(RegistryContract, ANumberTakesFourBytes) {
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(SetRegistryValue(key_, "Number", kRegDword, bytes, 4));
    RegistryKey read = nullptr;
    ASSERT_TRUE(OpenRegistryKey(kRootCurrentUser, kKey, kKeyRead, &read));
    // Zeros here differ from the 0xFF bytes written, so a query that delivered nothing could not
    // pass the comparison.
    uint8_t got[4] = {};
    uint32_t size = 4;
    EXPECT_TRUE(QueryRegistryValue(read, "number", got, &size));
    EXPECT_EQ(4u, size);
    EXPECT_EQ(0, memcmp(bytes, got, 4));
    CloseRegistryKey(read);
}

TEST_F(RegistryContract, DataLargerThanTheSpaceOfferedFails) {
    // The text needs 11 bytes with its terminating zero: the query offering 4 must fail, the one
    // offering 11 just fits.
    ASSERT_TRUE(SetRegistryValue(key_, "Long", kRegString, "0123456789", 11));
    char data[4] = {};
    uint32_t size = sizeof data;
    EXPECT_FALSE(Query("Long", data, &size));
    char room[11] = {};
    // Holds the space offered again; the failed call may have left another number in it.
    size = sizeof room;
    EXPECT_TRUE(Query("Long", room, &size));
}

TEST_F(RegistryContract, AKeyOpenedForWritingCannotBeQueried) {
    ASSERT_TRUE(SetRegistryValue(key_, "Written", kRegString, "x", 2));
    char data[4] = {};
    uint32_t size = sizeof data;
    // key_ may write but not read. The query through Query below succeeds on the same value, so
    // access is the only difference.
    EXPECT_FALSE(QueryRegistryValue(key_, "Written", data, &size));
    size = sizeof data;
    EXPECT_TRUE(Query("Written", data, &size));
}

TEST_F(RegistryContract, ShortDataDeliversItsOwnSize) {
    uint8_t two[2] = {0x34, 0x12};
    ASSERT_TRUE(SetRegistryValue(key_, "Short", kRegBinary, two, 2));
    uint8_t got[4] = {0, 0, 0, 0};
    // The space offered is larger than the data; on return size must be the 2 bytes stored, not
    // the 4 offered.
    uint32_t size = 4;
    EXPECT_TRUE(Query("Short", got, &size));
    EXPECT_EQ(2u, size);
    EXPECT_EQ(0x34, got[0]);
    EXPECT_EQ(0x12, got[1]);
}

TEST_F(RegistryContract, TheEmptyNameIsTheDefaultValue) {
    ASSERT_TRUE(SetRegistryValue(key_, "", kRegString, "default", 8));
    char data[16] = {};
    uint32_t size = sizeof data;
    EXPECT_TRUE(Query("", data, &size));
    EXPECT_STREQ("default", data);
    // Deletes the default value only; the key can still be opened, so the Query below fails for
    // want of the value.
    EXPECT_TRUE(DeleteRegistryValue(key_, ""));
    size = sizeof data;
    EXPECT_FALSE(Query("", data, &size));
}

TEST_F(RegistryContract, ADeletedValueIsGoneAndItsKeyStays) {
    ASSERT_TRUE(SetRegistryValue(key_, "Doomed", kRegString, "x", 2));
    // A handle from OpenRegistryKey with kKeyWrite must be enough for deleting, not just the one
    // that CreateRegistryKey gave.
    RegistryKey writable = nullptr;
    ASSERT_TRUE(OpenRegistryKey(kRootCurrentUser, kKey, kKeyWrite, &writable));
    EXPECT_TRUE(DeleteRegistryValue(writable, "DOOMED"));
    EXPECT_FALSE(DeleteRegistryValue(writable, "Doomed"));
    CloseRegistryKey(writable);
    RegistryKey read = nullptr;
    // An ASSERT, since the point of the query below is lost unless the key itself is still there.
    ASSERT_TRUE(OpenRegistryKey(kRootCurrentUser, kKey, kKeyRead, &read));
    char data[4];
    uint32_t size = sizeof data;
    EXPECT_FALSE(QueryRegistryValue(read, "Doomed", data, &size));
    CloseRegistryKey(read);
}

TEST_F(RegistryContract, MissingKeysAndUnknownRootsCannotBeOpened) {
    RegistryKey key = nullptr;
    EXPECT_FALSE(OpenRegistryKey(kRootCurrentUser, "Software\\ParvelContract\\Missing\\Below",
                                 kKeyRead, &key));
    EXPECT_FALSE(OpenRegistryKey(0, "Software", kKeyRead, &key));
    EXPECT_FALSE(CreateRegistryKey(0x12345678u, "Software", &key));
    char data[4];
    uint32_t size = sizeof data;
    EXPECT_FALSE(Query("NeverWritten", data, &size));
}

TEST_F(RegistryContract, CreatingMakesEveryMissingKeyAbove) {
    RegistryKey deep = nullptr;
    ASSERT_TRUE(CreateRegistryKey(kRootCurrentUser, "Software\\ParvelContract\\Deep\\A\\B", &deep));
    CloseRegistryKey(deep);
    RegistryKey middle = nullptr;
    // Opens a key in the middle of the path, which came into being only as a parent of B.
    EXPECT_TRUE(
        OpenRegistryKey(kRootCurrentUser, "Software\\ParvelContract\\Deep\\A", kKeyRead, &middle));
    if (middle != nullptr) CloseRegistryKey(middle);
}

// ---- INI files ----

constexpr const char* kIni = "ParvelContract.ini";  // in the Windows directory

class IniContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    std::string Read(const char* file, const char* section, const char* key,
                     uint32_t capacity = 256) {
        char out[256];
        // The result of the call is not looked at; tests judge the text alone. The capacity must
        // not exceed the 256 bytes of out, and out must come back terminated because it is
        // returned as a string.
        ReadIniValue(file, section, key, "DEFAULT", out, capacity);
        return out;
    }
};

TEST_F(IniContract, AValueIsReadBackUnderAnyCaseOfItsNames) {
    ASSERT_TRUE(WriteIniValue(kIni, "Names", "Greeting", "hello there"));
    EXPECT_EQ("hello there", Read(kIni, "NAMES", "greeting"));
    // Writing under another case must replace the entry; a second entry beside the first could
    // leave the old text to be found by the read below.
    ASSERT_TRUE(WriteIniValue(kIni, "names", "GREETING", "replaced"));
    EXPECT_EQ("replaced", Read(kIni, "Names", "Greeting"));
}

TEST_F(IniContract, MissingFileSectionOrKeyGivesTheDefault) {
    ASSERT_TRUE(WriteIniValue(kIni, "Present", "Key", "1"));
    // The three reads miss at different levels: the key in an existing section, the section in an
    // existing file, then the file itself.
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
    // The blanks at the end are dropped, while the two between the words stay.
    EXPECT_EQ("inner  blanks", Read(kIni, "Blanks", "Key"));
    ASSERT_TRUE(WriteIniValue(kIni, "Blanks", "Long", "abcdefgh"));
    // A capacity of 4 leaves room for three characters and the terminating zero, so abcdefgh comes
    // back as abc.
    EXPECT_EQ("abc", Read(kIni, "Blanks", "Long", 4));
}

// The INI commands pass empty names on as they are; this is what the
// system makes of them.
TEST_F(IniContract, EmptyNamesFollowTheSystemsRules) {
    // The empty section holds the keys before the first section.
    ASSERT_TRUE(WriteIniValue(kIni, "", "TopKey", "top"));
    // The same key in a named section, with another value, shows whether reading or deleting in
    // the empty section strays into this one.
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
    // Deleting the empty key must not take the whole section with it, as a null key would in the
    // Windows profile calls; the neighbour k still reads 1.
    EXPECT_EQ("1", Read(kIni, "EmptyKey", "k"));
    // The empty file name names no file.
    EXPECT_FALSE(WriteIniValue("", "EmptyFile", "k", "v"));
    // Reading has no failure to report here: the default comes back, while writing and deleting
    // return false.
    EXPECT_EQ("DEFAULT", Read("", "EmptyFile", "k"));
    EXPECT_FALSE(DeleteIniKey("", "EmptyFile", "k"));
}

TEST_F(IniContract, KeysMayHoldCommas) {
    // The comma stands in both the key and the value, and the blank after the value's comma must
    // survive as well.
    ASSERT_TRUE(WriteIniValue(kIni, "Commas", "a,b", "x, y"));
    EXPECT_EQ("x, y", Read(kIni, "Commas", "A,B"));
}

}  // namespace
