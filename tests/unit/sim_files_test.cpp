// The sim's files: how script paths map onto the Linux file system, the
// program path, and the byte-stream calls the archive reader relies on.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/sim/sim.h"
#include "tests/temp_dir.h"

namespace {

// These tests run without a sandbox, so drive paths map straight onto the Linux file system. Each
// one starts from a reset sim, which undoes drive roots, the program path and the write bound set
// by another test, and gets a temporary directory of its own for real files.
class SimFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { sim::Reset(); }
    TempDir temp_{"parvel-files"};
    // Must stay below temp_: members are initialized in the order of declaration, and this one
    // reads it.
    const std::string dir_ = temp_.Path();
};

TEST_F(SimFilesTest, MapsDrivesAndSeparators) {
    struct Case {
        const char* path;
        const char* linux;
    };
    // Z: stands for the Linux root and other letters for a lower-case directory under
    // /tmp/parvel-sim. With no sandbox "C:x" counts from the drive's root. A digit makes no drive,
    // yet the backslashes are still turned.
    const Case cases[] = {
        {"Z:\\tmp\\a.txt", "/tmp/a.txt"},
        {"z:/tmp/a.txt", "/tmp/a.txt"},
        {"Z:\\", "/"},
        {"Z:", "/"},
        {"C:\\Program Files\\x.exe", "/tmp/parvel-sim/c/Program Files/x.exe"},
        {"d:\\x", "/tmp/parvel-sim/d/x"},
        {"C:x", "/tmp/parvel-sim/c/x"},
        {"/already/linux", "/already/linux"},
        {"relative\\name.txt", "relative/name.txt"},
        {"1:\\not a drive", "1:/not a drive"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.linux, sim::MapPath(c.path)) << c.path;
}

TEST_F(SimFilesTest, DriveRootsCanBeSetAndResetRestoresThem) {
    // The slash at the end must not be doubled in the mapped path, and the letter may be given in
    // either case.
    sim::SetDriveRoot('c', (dir_ + "/").c_str());
    sim::SetDriveRoot('Z', "/srv");
    EXPECT_EQ(dir_ + "/win/a.ini", sim::MapPath("C:\\win\\a.ini"));
    EXPECT_EQ("/srv/x", sim::MapPath("Z:\\x"));
    sim::Reset();
    EXPECT_EQ("/tmp/parvel-sim/c/win", sim::MapPath("C:\\win"));
    EXPECT_EQ("/x", sim::MapPath("Z:\\x"));
}

TEST_F(SimFilesTest, DefaultDriveRootsExistOnFirstUse) {
    // An earlier run may have left the root: it must be made anew.
    std::filesystem::remove_all("/tmp/parvel-sim/q");
    ASSERT_FALSE(std::filesystem::exists("/tmp/parvel-sim/q"));
    // Called for its side effect: mapping a path creates the drive's root directory.
    sim::MapPath("Q:\\file.txt");
    EXPECT_TRUE(std::filesystem::is_directory("/tmp/parvel-sim/q"));
}

TEST_F(SimFilesTest, ProgramPathIsWhatTheTestSet) {
    char out[32];
    // Until a path is set the call returns 0 and still ends the buffer with a terminator.
    EXPECT_EQ(0, platform::GetProgramPath(out, sizeof out));
    EXPECT_STREQ("", out);
    sim::SetProgramPath("C:\\app\\script.exe");
    EXPECT_EQ(17, platform::GetProgramPath(out, sizeof out));
    EXPECT_STREQ("C:\\app\\script.exe", out);
    // A path that does not fit cannot be had.
    EXPECT_EQ(0, platform::GetProgramPath(out, 17));
    EXPECT_EQ(17, platform::GetProgramPath(out, 18));
}

TEST_F(SimFilesTest, ReadsWritesAndSeeks) {
    sim::SetDriveRoot('C', dir_.c_str());
    platform::File out = platform::CreateFileForWrite("C:\\data.bin");
    ASSERT_NE(nullptr, out);
    EXPECT_TRUE(platform::FileWrite(out, "0123456789", 10));
    EXPECT_EQ(10, platform::FileLength(out));
    EXPECT_TRUE(platform::FileClose(out));

    // Opening by the Linux path shows that the file really went to the directory set for C:.
    platform::File in = platform::OpenFileForRead((dir_ + "/data.bin").c_str());
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(10, platform::FileLength(in));
    // Zero-filled, so the four bytes read below end as a string; FileRead reports a count.
    char buffer[16] = {};
    EXPECT_TRUE(platform::FileSeek(in, 6));
    // A read past the end is short, not failed: from offset 6 of 10 only 4 of the 16 bytes remain,
    // and the next read gives 0.
    EXPECT_EQ(4, platform::FileRead(in, buffer, 16));
    EXPECT_STREQ("6789", buffer);
    EXPECT_EQ(0, platform::FileRead(in, buffer, 16));
    EXPECT_FALSE(platform::FileSeek(in, -1));
    EXPECT_TRUE(platform::FileSeek(in, 0));
    EXPECT_EQ(2, platform::FileRead(in, buffer, 2));
    EXPECT_TRUE(platform::FileClose(in));

    // Creating truncates.
    out = platform::CreateFileForWrite("c:/data.bin");
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0, platform::FileLength(out));
    EXPECT_TRUE(platform::FileClose(out));
}

TEST_F(SimFilesTest, RefusesWhatIsNoFile) {
    EXPECT_EQ(nullptr, platform::OpenFileForRead((dir_ + "/missing").c_str()));
    // Linux lets a directory be opened for reading, so a successful open alone does not prove that
    // a path is a file.
    EXPECT_EQ(nullptr, platform::OpenFileForRead(dir_.c_str()));
    EXPECT_EQ(nullptr, platform::CreateFileForWrite(dir_.c_str()));
    // Missing parent directories are not created.
    EXPECT_EQ(nullptr, platform::CreateFileForWrite((dir_ + "/no/such/dir.txt").c_str()));
    // An invalid handle gives -1, which keeps it apart from an empty file's 0.
    EXPECT_EQ(-1, platform::FileLength(nullptr));
    EXPECT_FALSE(platform::FileClose(nullptr));
}

}  // namespace

namespace {

// Binary mode keeps CR LF as it is. A missing file also gives an empty string, so where absence
// matters the test asks exists.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Past the bound of bytes written, writes fail as on a full disk and leave
// what was there.
TEST_F(SimFilesTest, WritesPastTheWriteBoundFailAsOnAFullDisk) {
    // The bound is one total over all files: 60 and 10 bytes leave 30.
    sim::SetWriteLimit(100);
    const std::string a = dir_ + "/a.txt", b = dir_ + "/b.txt", c = dir_ + "/c.txt";
    const std::string ini = dir_ + "/s.ini";
    // Written around the sim, so it uses none of the bound; the temporary stream closes at the end
    // of the statement.
    std::ofstream(c) << "old";
    const std::string sixty(60, 'x');
    platform::File file = platform::CreateFileForWrite(a.c_str());
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(platform::FileWrite(file, sixty.data(), 60));
    EXPECT_TRUE(platform::WriteIniValue(ini.c_str(), "s", "k", "v"));  // 10 bytes: 70
    // Only 30 bytes are left, so the whole write is refused. Had part of it gone in, the next 30
    // would not fit and the file would not end at 90.
    EXPECT_FALSE(platform::FileWrite(file, sixty.data(), 60));
    EXPECT_TRUE(platform::FileWrite(file, sixty.data(), 30));  // 100: exactly full
    EXPECT_TRUE(platform::FileClose(file));
    EXPECT_EQ(90u, Contents(a).size());
    EXPECT_FALSE(platform::CopyFileTo(a.c_str(), b.c_str()));
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_FALSE(platform::CopyFileTo(a.c_str(), c.c_str()));
    EXPECT_EQ("old", Contents(c));
    // The file would not grow, but rewriting it still counts as bytes written.
    EXPECT_FALSE(platform::WriteIniValue(ini.c_str(), "s", "k", "w"));
    EXPECT_EQ("[s]\r\nk=v\r\n", Contents(ini));
    // Zero lifts the bound; it does not mean that nothing may be written.
    sim::SetWriteLimit(0);
    EXPECT_TRUE(platform::CopyFileTo(a.c_str(), b.c_str()));
}

}  // namespace
