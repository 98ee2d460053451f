// The sim's sandbox: every path a script can write lands inside it, and the
// changes of a run are listed.
#include <ctype.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "platform/sim/sim.h"
#include "tests/temp_dir.h"

namespace {

// Each test gets a newly opened sandbox with C:\work\here as the current directory, which is where
// paths without a root start. TearDown closes it and checks that the directory is gone, so a test
// that leaves something behind in the sandbox still ends clean on disk.
class SimSandboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::Reset();
        std::string error;
        ASSERT_TRUE(sim::OpenSandbox(&error)) << error;
        // Kept in a member because TearDown needs the path after the sandbox is closed.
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
    // Each ".." stops at the drive's root, so five of them from C:\work\here end at /c and not
    // above it. A leading slash means the root of the current drive, server paths fall under that
    // drive too, and Z: is an ordinary directory here instead of the Linux root.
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
    // A sibling of the sandbox, so a result below it can only come from the mapping.
    std::string outside = dir_ + "-mapped";
    std::filesystem::create_directory(outside);
    std::string error;
    ASSERT_TRUE(sim::MapDrive('d', outside.c_str(), &error)) << error;
    EXPECT_EQ(outside + "/x/y", sim::MapPath("D:\\x\\..\\x\\y"));
    // The mapped directory is a root as well: ".." does not climb out of it.
    EXPECT_EQ(outside + "/y", sim::MapPath("D:\\..\\y"));
    // The directory must exist already; mapping does not create it.
    EXPECT_FALSE(sim::MapDrive('e', (dir_ + "-missing").c_str(), &error));
    // It lies outside the sandbox directory, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

TEST_F(SimSandboxTest, ListsCreatedChangedAndDeletedFiles) {
    ASSERT_TRUE(sim::PutSandboxFile("C:\\keep.txt", "same"));
    ASSERT_TRUE(sim::PutSandboxFile("C:\\edit.txt", "old"));
    ASSERT_TRUE(sim::PutSandboxFile("C:\\d\\gone.txt", "x"));
    // Sets the baseline: the three files put before it are not reported as created.
    sim::MarkSandboxStart();
    ASSERT_TRUE(sim::PutSandboxFile("C:\\edit.txt", "new"));
    // Writing the same content again is no change, so keep.txt must be absent from the list.
    ASSERT_TRUE(sim::PutSandboxFile("C:\\keep.txt", "same"));
    // An empty file on a drive not used before still counts as created.
    ASSERT_TRUE(sim::PutSandboxFile("E:\\new.txt", ""));
    ASSERT_TRUE(platform::DeleteFileAt("C:\\d\\gone.txt"));
    std::vector<sim::FileChange> changes = sim::SandboxChanges();
    ASSERT_EQ(3u, changes.size());
    EXPECT_EQ(sim::FileChange::Changed, changes[0].kind);
    EXPECT_EQ("C:\\edit.txt", changes[0].path);
    EXPECT_EQ(sim::FileChange::Created, changes[1].kind);
    EXPECT_EQ("E:\\new.txt", changes[1].path);
    // The deleted file comes last although its path sorts before E:, so the list is not in plain
    // path order.
    EXPECT_EQ(sim::FileChange::Deleted, changes[2].kind);
    EXPECT_EQ("C:\\d\\gone.txt", changes[2].path);
}

TEST_F(SimSandboxTest, SeedingCopiesFilesButNoLinks) {
    std::string from = dir_ + "-seed";
    std::filesystem::create_directories(from + "/sub");
    std::ofstream(from + "/sub/a.txt") << "a";
    // Following this link would bring a file of the host into the sandbox.
    std::filesystem::create_symlink("/etc/passwd", from + "/link");
    std::string error;
    ASSERT_TRUE(sim::SeedSandbox(from.c_str(), "C:\\script", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/c/script/sub/a.txt"));
    // symlink_status looks at the link itself, so a copied link would be noticed even if its
    // target were missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ + "/c/script/link")));
    std::filesystem::remove_all(from);
}

// The directories above the sandbox are taken as they are: only the parts
// below a drive's root are looked up without regard to case. Beside the
// sandbox lie 63 directories whose names differ from its name only in
// case, each with the file the script deletes; were the sandbox's own path
// looked up like the script's parts, one of them would come first in the
// listing and lose its file.
TEST(SimSandboxPlaces, DirectoriesAboveTheDrivesAreNotLookedUpWithoutCase) {
    TempDir temp("parvel-case");
    const std::string base = temp.Path();
    const char* oldTmp = getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    // Must come before OpenSandbox, so that the sandbox is made inside base, where the look-alike
    // directories can stand beside it.
    setenv("TMPDIR", base.c_str(), 1);
    sim::Reset();
    std::string error;
    ASSERT_TRUE(sim::OpenSandbox(&error)) << error;
    // Put back as soon as the sandbox is open. An unset variable is unset again rather than left
    // empty.
    if (oldTmp != nullptr) {
        setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    std::string name = std::filesystem::path(sim::SandboxDir()).filename().string();
    // The loop below changes the case of the first six letters and relies on them being lower-case
    // letters.
    ASSERT_EQ(0u, name.rfind("parvel", 0));
    std::vector<std::string> victims;
    // Each bit of mask raises one letter: 5 has bits 0 and 2 set and gives "PaRvel". Mask 0 is
    // left out because it would be the sandbox's own name.
    for (int mask = 1; mask < 64; ++mask) {
        std::string variant = name;
        for (int i = 0; i < 6; ++i) {
            if (mask & (1 << i)) variant[i] = char(toupper(static_cast<unsigned char>(variant[i])));
        }
        std::filesystem::create_directories(base + "/" + variant + "/c");
        victims.push_back(base + "/" + variant + "/c/victim.txt");
        std::ofstream(victims.back()) << "keep";
    }
    // The sandbox itself has no victim.txt, so success here could only mean that a neighbour's
    // file was hit.
    EXPECT_FALSE(platform::DeleteFileAt("C:\\victim.txt"));
    EXPECT_FALSE(platform::RemoveEmptyDirectory("C:\\nothing"));
    platform::FoundFile found;
    platform::FileSearch search = platform::StartFileSearch("C:\\victim.*", &found);
    EXPECT_EQ(nullptr, search);
    // Reached only if the search wrongly found something; the handle still has to be closed.
    if (search != nullptr) platform::EndFileSearch(search);
    for (const std::string& victim : victims)
        EXPECT_TRUE(std::filesystem::exists(victim)) << victim;
    // This test uses no fixture, so no TearDown closes the sandbox for it.
    sim::CloseSandbox(false);
}

}  // namespace
