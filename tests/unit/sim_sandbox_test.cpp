// The sim's sandbox: every path a script can write lands inside it, and the
// changes of a run are listed.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "platform/sim/sim.h"

namespace {

class SimSandboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::Reset();
        std::string error;
        ASSERT_TRUE(sim::OpenSandbox(&error)) << error;
        dir_ = sim::SandboxDir();
        sim::SetCurrentDir("C:\\work\\here");
    }
    void TearDown() override {
        sim::CloseSandbox(false);
        EXPECT_FALSE(std::filesystem::exists(dir_));
    }
    std::string dir_;
};

TEST_F(SimSandboxTest, EveryPathStaysInsideItsDrive) {
    struct Case {
        const char* path;
        const char* inside;  // below the sandbox directory
    };
    const Case cases[] = {
        {"C:\\a\\b.txt", "/c/a/b.txt"},
        {"c:/a/./b.txt", "/c/a/b.txt"},
        {"name.txt", "/c/work/here/name.txt"},
        {"..\\up.txt", "/c/work/up.txt"},
        {"..\\..\\..\\..\\..\\etc\\passwd", "/c/etc/passwd"},
        {"C:..\\x", "/c/work/x"},
        {"\\rooted.txt", "/c/rooted.txt"},
        {"/etc/passwd", "/c/etc/passwd"},
        {"Z:\\etc\\passwd", "/z/etc/passwd"},
        {"Z:\\..\\..\\etc", "/z/etc"},
        {"D:relative", "/d/relative"},
        {"\\\\server\\share\\f", "/c/server/share/f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dir_ + c.inside, sim::MapPath(c.path)) << c.path;
    }
}

TEST_F(SimSandboxTest, MappedDriveGoesToItsDirectory) {
    std::string outside = dir_ + "-mapped";
    std::filesystem::create_directory(outside);
    std::string error;
    ASSERT_TRUE(sim::MapDrive('d', outside.c_str(), &error)) << error;
    EXPECT_EQ(outside + "/x/y", sim::MapPath("D:\\x\\..\\x\\y"));
    EXPECT_EQ(outside + "/y", sim::MapPath("D:\\..\\y"));
    EXPECT_FALSE(sim::MapDrive('e', (dir_ + "-missing").c_str(), &error));
    std::filesystem::remove_all(outside);
}

TEST_F(SimSandboxTest, ListsCreatedChangedAndDeletedFiles) {
    ASSERT_TRUE(sim::PutSandboxFile("C:\\keep.txt", "same"));
    ASSERT_TRUE(sim::PutSandboxFile("C:\\edit.txt", "old"));
    ASSERT_TRUE(sim::PutSandboxFile("C:\\d\\gone.txt", "x"));
    sim::MarkSandboxStart();
    ASSERT_TRUE(sim::PutSandboxFile("C:\\edit.txt", "new"));
    ASSERT_TRUE(sim::PutSandboxFile("C:\\keep.txt", "same"));
    ASSERT_TRUE(sim::PutSandboxFile("E:\\new.txt", ""));
    ASSERT_TRUE(platform::DeleteFileAt("C:\\d\\gone.txt"));
    std::vector<sim::FileChange> changes = sim::SandboxChanges();
    ASSERT_EQ(3u, changes.size());
    EXPECT_EQ(sim::FileChange::Changed, changes[0].kind);
    EXPECT_EQ("C:\\edit.txt", changes[0].path);
    EXPECT_EQ(sim::FileChange::Created, changes[1].kind);
    EXPECT_EQ("E:\\new.txt", changes[1].path);
    EXPECT_EQ(sim::FileChange::Deleted, changes[2].kind);
    EXPECT_EQ("C:\\d\\gone.txt", changes[2].path);
}

TEST_F(SimSandboxTest, SeedingCopiesFilesButNoLinks) {
    std::string from = dir_ + "-seed";
    std::filesystem::create_directories(from + "/sub");
    std::ofstream(from + "/sub/a.txt") << "a";
    std::filesystem::create_symlink("/etc/passwd", from + "/link");
    std::string error;
    ASSERT_TRUE(sim::SeedSandbox(from.c_str(), "C:\\script", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/c/script/sub/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ + "/c/script/link")));
    std::filesystem::remove_all(from);
}

}  // namespace
