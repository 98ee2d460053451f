// The registry as the registry commands rely on it: values written and
// read back, names without regard to case, missing values failing.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/registry.h"

using namespace platform;

namespace {

// Exercises the platform layer's registry calls on one key of the current user. The fixture
// creates that key before each test and keeps the handle in key_ for writing; reading goes through
// a second handle opened with kKeyRead, either in the test or inside Query, because the writing
// handle refuses queries. The size given to a query works both ways: the space offered goes in and
// the stored byte count comes out. The tests share the key's path, so each uses value names of its
// own.
constexpr const char* kKey = "Software\\ParvelContract\\Registry";

class RegistryContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        ASSERT_TRUE(CreateRegistryKey(kRootCurrentUser, kKey, &key_));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, so key_ may still be
        // null here.
        if (key_ != nullptr) CloseRegistryKey(key_);
    }
    // Queries through a key opened for reading, as RegRead does.
    bool Query(const char* name, void* data, uint32_t* size) {
        RegistryKey read = nullptr;
        // False stands for a failed open as well as a failed query, so a test that expects false
        // should know that the key exists.
        if (!OpenRegistryKey(kRootCurrentUser, kKey, kKeyRead, &read)) return false;
        bool ok = QueryRegistryValue(read, name, data, size);
        CloseRegistryKey(read);
        return ok;
    }
    RegistryKey key_ = nullptr;  // opened for writing
};

TEST_F(RegistryContract, AStringIsReadBackUnderAnyCaseOfItsNames) {
    // Sizes of strings count the terminating zero: five letters and one zero make 6.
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
    // Starts as zeros, so the four 0xFF bytes compared below can only come from the query.
    uint8_t got[4] = {};
    uint32_t size = 4;
    EXPECT_TRUE(QueryRegistryValue(read, "number", got, &size));
    EXPECT_EQ(4u, size);
    EXPECT_EQ(0, memcmp(bytes, got, 4));
    CloseRegistryKey(read);
}

TEST_F(RegistryContract, DataLargerThanTheSpaceOfferedFails) {
    // Ten digits and the terminating zero take 11 bytes; the 4 offered first are too few, while
    // room holds exactly 11.
    ASSERT_TRUE(SetRegistryValue(key_, "Long", kRegString, "0123456789", 11));
    char data[4] = {};
    uint32_t size = sizeof data;
    EXPECT_FALSE(Query("Long", data, &size));
    char room[11] = {};
    // The size is set again because the failed query may have changed it.
    size = sizeof room;
    EXPECT_TRUE(Query("Long", room, &size));
}

TEST_F(RegistryContract, AKeyOpenedForWritingCannotBeQueried) {
    ASSERT_TRUE(SetRegistryValue(key_, "Written", kRegString, "x", 2));
    char data[4] = {};
    uint32_t size = sizeof data;
    // The same value is read through Query two lines below, which shows that the refusal comes
    // from the handle's access and not from a missing value.
    EXPECT_FALSE(QueryRegistryValue(key_, "Written", data, &size));
    size = sizeof data;
    EXPECT_TRUE(Query("Written", data, &size));
}

TEST_F(RegistryContract, ShortDataDeliversItsOwnSize) {
    uint8_t two[2] = {0x34, 0x12};
    ASSERT_TRUE(SetRegistryValue(key_, "Short", kRegBinary, two, 2));
    uint8_t got[4] = {0, 0, 0, 0};
    // Offers four bytes for two stored ones; the query must lower size from 4 to 2.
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
    EXPECT_TRUE(DeleteRegistryValue(key_, ""));
    size = sizeof data;
    EXPECT_FALSE(Query("", data, &size));
}

TEST_F(RegistryContract, ADeletedValueIsGoneAndItsKeyStays) {
    ASSERT_TRUE(SetRegistryValue(key_, "Doomed", kRegString, "x", 2));
    RegistryKey writable = nullptr;
    ASSERT_TRUE(OpenRegistryKey(kRootCurrentUser, kKey, kKeyWrite, &writable));
    EXPECT_TRUE(DeleteRegistryValue(writable, "DOOMED"));
    // Fails because the deletion above, under another case of the name, has already removed the
    // value.
    EXPECT_FALSE(DeleteRegistryValue(writable, "Doomed"));
    CloseRegistryKey(writable);
    RegistryKey read = nullptr;
    // This open must succeed: the key outlives its value, so the failing query below is about the
    // value alone.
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
    // Query opens kKey, which SetUp has created, so only the value is missing here.
    EXPECT_FALSE(Query("NeverWritten", data, &size));
}

TEST_F(RegistryContract, LongKeyNamesAndSubkeyPathsAreRefused) {
    // A name of more than 255 characters (as the only name, below the
    // root), and a path of more than 260 whatever its names.
    struct {
        const char* prefix;
        size_t length;  // of the whole subkey path
        bool usable;
    } cases[] = {{"", 255, true},
                 {"", 257, false},
                 {"", 300, false},
                 {"Software\\ParvelContract\\", 255, true},
                 {"Software\\ParvelContract\\", 260, true},
                 {"Software\\ParvelContract\\", 261, false},
                 {"Software\\ParvelContract\\", 300, false}};
    for (const auto& c : cases) {
        std::string subkey = c.prefix;
        // Pads the last name with k up to the whole length. The longer prefix has 24 characters,
        // so length 261 gives a last name of 237, well within 255, and only the limit on the path
        // refuses it. The subtraction is unsigned: a length below the prefix's own would wrap
        // round.
        subkey += std::string(c.length - subkey.size(), 'k');
        RegistryKey key = nullptr;
        EXPECT_EQ(c.usable, CreateRegistryKey(kRootCurrentUser, subkey.c_str(), &key))
            << c.prefix << c.length;
        if (key != nullptr) CloseRegistryKey(key);
        key = nullptr;
        // Opening must agree with creating: a usable path was made just above, and a refused one
        // must not open either.
        EXPECT_EQ(c.usable, OpenRegistryKey(kRootCurrentUser, subkey.c_str(), kKeyRead, &key))
            << c.prefix << c.length;
        if (key != nullptr) CloseRegistryKey(key);
        // Removed after both handles are closed, so that the long keys do not stay behind in the
        // user's registry.
        if (c.usable) contract::RemoveRegistryKey(kRootCurrentUser, subkey.c_str());
    }
}

TEST_F(RegistryContract, CreatingMakesEveryMissingKeyAbove) {
    RegistryKey deep = nullptr;
    ASSERT_TRUE(CreateRegistryKey(kRootCurrentUser, "Software\\ParvelContract\\Deep\\A\\B", &deep));
    CloseRegistryKey(deep);
    RegistryKey middle = nullptr;
    // Deep\A was never created by name; it exists only because B below it was asked for.
    EXPECT_TRUE(
        OpenRegistryKey(kRootCurrentUser, "Software\\ParvelContract\\Deep\\A", kKeyRead, &middle));
    if (middle != nullptr) CloseRegistryKey(middle);
}

}  // namespace
