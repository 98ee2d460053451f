// System information and settings that start-up reads and changes: the
// version record, the foreground lock time-out, full paths and the current
// directory.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/system.h"

using namespace platform;

namespace {

// Checks system queries and settings against values that hold on whichever machine runs the tests.
// Expected paths are therefore built from the current directory, and the numbers of the version
// record are mostly checked against lower bounds. The one setting that is changed, the foreground
// lock time-out, is put back by its own test.
class SystemContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
};

TEST_F(SystemContract, TheVersionRecordIsOfTheNtFamily) {
    OsVersion version;
    // Filled with a pattern other than zero, so that fields the call leaves alone do not pass for
    // real values.
    memset(&version, 0x55, sizeof version);
    ASSERT_TRUE(GetOsVersion(&version));
    EXPECT_EQ(2u, version.platformId);
    EXPECT_GE(version.major, 4u);
    EXPECT_GT(version.build, 0u);
    EXPECT_LT(strlen(version.servicePack), sizeof version.servicePack);  // terminated
}

TEST_F(SystemContract, TheForegroundLockTimeoutIsReadBackAsSet) {
    uint32_t saved = 0;
    ASSERT_TRUE(GetForegroundLockTimeout(&saved));
    ASSERT_TRUE(SetForegroundLockTimeout(1234));
    uint32_t now = 0;
    // EXPECT and not ASSERT from here on, so that a mismatch does not leave the test before the
    // saved value is restored.
    EXPECT_TRUE(GetForegroundLockTimeout(&now));
    EXPECT_EQ(1234u, now);
    EXPECT_TRUE(SetForegroundLockTimeout(saved));
}

TEST_F(SystemContract, FullPathsAreMadeFromTheCurrentDirectory) {
    char current[260];
    int length = GetCurrentDir(current, sizeof current);
    ASSERT_GT(length, 2);
    EXPECT_EQ(size_t(length), strlen(current));
    EXPECT_EQ(':', current[1]);
    std::string base = current;
    // The root of a drive already ends in a backslash, as in C:\, and other directories do not;
    // afterwards base ends in one either way.
    if (base.back() != '\\') base += '\\';
    std::string drive = base.substr(0, 2);

    struct {
        const char* path;
        std::string full;
        // The part after the last backslash of the full path, empty when the path ends in one.
        const char* fileName;
    } cases[] = {
        {"name.txt", base + "name.txt", "name.txt"},
        {"sub\\name.txt", base + "sub\\name.txt", "name.txt"},
        {"sub/inner/name.txt", base + "sub\\inner\\name.txt", "name.txt"},
        {"sub\\..\\name.txt", base + "name.txt", "name.txt"},
        {".\\sub\\.\\name.txt", base + "sub\\name.txt", "name.txt"},
        {"C:\\Parvel\\dir\\file.ini", "C:\\Parvel\\dir\\file.ini", "file.ini"},
        {"C:\\Parvel\\dir\\..\\file.ini", "C:\\Parvel\\file.ini", "file.ini"},
        {"C:\\Parvel\\dir\\", "C:\\Parvel\\dir\\", ""},
        {"C:\\Parvel\\dir\\.", "C:\\Parvel\\dir", "dir"},
        {"C:\\..\\..\\file.ini", "C:\\file.ini", "file.ini"},
        {"C:/Parvel//dir/file.ini", "C:\\Parvel\\dir\\file.ini", "file.ini"},
        {"\\Parvel\\file.ini", drive + "\\Parvel\\file.ini", "file.ini"},
    };
    for (const auto& c : cases) {
        char out[260];
        char* fileName = nullptr;
        // The result counts characters without the terminating zero.
        EXPECT_EQ(int(c.full.size()), GetFullPath(c.path, out, sizeof out, &fileName)) << c.path;
        EXPECT_EQ(c.full, out) << c.path;
        ASSERT_NE(nullptr, fileName) << c.path;
        EXPECT_STREQ(c.fileName, fileName) << c.path;
    }
    // A buffer too small gives nothing, with the file name at its start.
    char small[8] = "junk";
    char* fileName = nullptr;
    // The path needs 18 characters and a zero, but small holds 8. The result is 0, unlike the
    // Windows call, which returns the size needed.
    EXPECT_EQ(0, GetFullPath("C:\\Parvel\\file.ini", small, sizeof small, &fileName));
    EXPECT_STREQ("", small);
    EXPECT_EQ(small, fileName);
    char out[260] = "junk";
    // An empty path is a failure and does not stand for the current directory; the junk must be
    // cleared too.
    EXPECT_EQ(0, GetFullPath("", out, sizeof out, &fileName));
    EXPECT_STREQ("", out);
    // Two bytes cannot hold a directory, whose length was found above to be more than 2.
    EXPECT_EQ(0, GetCurrentDir(small, 2));
}

}  // namespace
