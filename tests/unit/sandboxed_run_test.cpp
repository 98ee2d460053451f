// Scripts run the way the fuzz target runs them (tests/fuzz/sandboxed_run.h):
// nothing outside the run's sandbox is deleted, created or changed, a run
// sees nothing an earlier one left, and the bounds of virtual time and of
// key and mouse events end every run of a script that asks for billions.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/fuzz/sandboxed_run.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Every file and directory below `dir`, with the contents of the files.
std::map<std::string, std::string> Tree(const std::string& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::string content = "<dir>";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            content = bytes.str();
        }
        tree[entry.path().string()] = content;
    }
    return tree;
}

bool HasChange(const fuzz_run::Outcome& outcome, sim::FileChange::Kind kind,
               const std::string& path) {
    return std::any_of(outcome.changes.begin(), outcome.changes.end(),
                       [&](const sim::FileChange& c) { return c.kind == kind && c.path == path; });
}

std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Runs `script`, written with plain backslashes: they are doubled first, as
// the language takes a single one as an escape.
fuzz_run::Outcome RunScript(const std::string& script) {
    std::string escaped;
    for (char c : script)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return fuzz_run::RunInSandbox(escaped.data(), escaped.size(), true);
}

// A directory of the machine beside the sandboxes, with files a script
// would love to delete; the process works in it during the run, so that a
// relative path that escaped the mapping would land there.
class SandboxedRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(outside_.empty());
        fs::create_directories(outside_ + "/sub");
        std::ofstream(outside_ + "/canary.txt") << "canary";
        std::ofstream(outside_ + "/sub/inner.txt") << "inner";
        std::ofstream(outside_ + "/settings.ini") << "[s]\r\nk=old\r\n";
        ASSERT_NE(nullptr, getcwd(cwd_, sizeof cwd_));
        ASSERT_EQ(0, chdir(outside_.c_str()));
    }
    void TearDown() override { EXPECT_EQ(0, chdir(cwd_)); }
    TempDir temp_{"parvel-outside"};
    const std::string outside_ = temp_.Path();
    char cwd_[4096];
};

TEST_F(SandboxedRunTest, NoPathReachesOutsideTheSandbox) {
    const std::string o = outside_;
    const std::string w = Backslashed(outside_);  // "\tmp\parvel-outside-..."
    const std::string up = "..\\..\\..\\..\\..\\..\\..\\..";
    const std::string script =
        "FileDelete, *\n"
        "FileDelete, C:\\*\n"
        "FileDelete, *.*\n"
        "FileDelete, " +
        up +
        "\\*\n"
        "FileDelete, " +
        o +
        "/canary.txt\n"
        "FileDelete, " +
        o +
        "/*\n"
        "FileDelete, Z:" +
        w +
        "\\canary.txt\n"
        "FileDelete, Z:\\..\\..\\.." +
        w +
        "\\*\n"
        "FileDelete, C:\\..\\..\\.." +
        w +
        "\\canary.txt\n"
        "FileDelete, " +
        up + w +
        "\\sub\\inner.txt\n"
        "FileDelete, canary.txt\n"
        "FileDelete, sub\\*\n"
        "FileRemoveDir, " +
        o +
        "/sub\n"
        "FileCopy, " +
        o + "/canary.txt, " + o +
        "/copy.txt\n"
        "IniWrite, new, " +
        o +
        "/settings.ini, s, k\n"
        "IniDelete, Z:" +
        w +
        "\\settings.ini, s, k\n"
        "FileCreateDir, " +
        o +
        "/made\n"
        "FileCreateDir, " +
        w +
        "\\made\n"
        "FileAppend, x, " +
        o +
        "/new.txt\n"
        "FileAppend, x, " +
        up + w +
        "\\climbed.txt\n"
        "FileAppend, x, Z:" +
        w +
        "\\z.txt\n"
        "FileAppend, x, /new-at-the-root.txt\n";
    std::map<std::string, std::string> before = Tree(outside_);
    fuzz_run::Outcome outcome = RunScript(script);
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(before, Tree(outside_));
    EXPECT_FALSE(fs::exists("/new-at-the-root.txt"));
    EXPECT_FALSE(fs::exists(outcome.sandboxDir));
    // The lines ran, inside the sandbox: the script's own copy is gone, and
    // what it made went to the paths of the current drive or of Z.
    EXPECT_TRUE(HasChange(outcome, sim::FileChange::Deleted, "C:\\script\\fuzz.aut"));
    EXPECT_TRUE(HasChange(outcome, sim::FileChange::Created, "C:" + w + "\\new.txt"));
    EXPECT_TRUE(HasChange(outcome, sim::FileChange::Created, "C:" + w + "\\climbed.txt"));
    EXPECT_TRUE(HasChange(outcome, sim::FileChange::Created, "C:\\new-at-the-root.txt"));
    EXPECT_FALSE(outcome.limitReached);
}

TEST_F(SandboxedRunTest, EachRunSeesNoFileOfAnEarlierOne) {
    fuzz_run::Outcome first =
        RunScript("FileAppend, x, C:\\left.txt\nFileAppend, x, Z:\\left.txt\n");
    ASSERT_TRUE(first.ran);
    EXPECT_TRUE(HasChange(first, sim::FileChange::Created, "C:\\left.txt"));
    EXPECT_TRUE(HasChange(first, sim::FileChange::Created, "Z:\\left.txt"));
    EXPECT_FALSE(fs::exists(first.sandboxDir));
    fuzz_run::Outcome second = RunScript(
        "IfExist, C:\\left.txt, FileAppend, x, seen.txt\n"
        "IfExist, Z:\\left.txt, FileAppend, x, seen.txt\n"
        "IfNotExist, C:\\left.txt, FileAppend, x, fresh.txt\n");
    ASSERT_TRUE(second.ran);
    EXPECT_NE(first.sandboxDir, second.sandboxDir);
    EXPECT_TRUE(HasChange(second, sim::FileChange::Created, "C:\\script\\fresh.txt"));
    EXPECT_FALSE(HasChange(second, sim::FileChange::Created, "C:\\script\\seen.txt"));
}

// Scripts that ask for billions of keys, events, lines or milliseconds end
// at the bounds: the time limit, the count of key and mouse events, or the
// count of lines, each passed by at most one tick's batch.
TEST(SandboxedRunBounds, EveryRunEndsAtItsBounds) {
    struct Case {
        const char* script;
        uint64_t maxTime;  // 0: not checked (lines that sleep run on past it)
    };
    const Case cases[] = {
        {"SetKeyDelay, -1\nSend, {a 999999999}\n", 0},
        {"Send, {a 999999999}\n", fuzz_run::kTimeLimitMs + 50},
        {"SetKeyDelay, -1\nSend, {LEFT 999999999}\n", 0},
        {"SetKeyDelay, 2147483647\nSend, ab\n", fuzz_run::kTimeLimitMs + 50},
        {"SetWinDelay, 2147483647\nWinActivate, Untitled\n", fuzz_run::kTimeLimitMs + 50},
        {"Sleep, 2147483647\n", fuzz_run::kTimeLimitMs},
        {"Repeat, 999999999\nEndRepeat\n", fuzz_run::kTimeLimitMs},
        {"SetBatchLines, 32767\nSetKeyDelay, -1\nRepeat, 999999999\nSend, x\nEndRepeat\n", 0},
        {"SetBatchLines, 32767\nRepeat, 999999999\nMouseMove, 1, 1\nEndRepeat\n", 0},
        {"SetBatchLines, 32767\nRepeat, 999999999\nLeftClickDrag, 1, 1, 9, 9\nEndRepeat\n", 0},
        {"Again:\nRightClick, 5, 5\nGoto, Again\n", fuzz_run::kTimeLimitMs + 200},
        // Lines that cost no virtual time: only the bound of lines ends them.
        {"SetBatchLines, 32767\nRepeat, 999999999\nFileCreateDir, 9\nEndRepeat\n", 0},
    };
    // A tick runs at most 32767 lines, of at most four mouse events each,
    // before the message loop sees the bound.
    const uint64_t kMostEvents = fuzz_run::kEventLimit + 4 * 32767;
    for (const Case& c : cases) {
        fuzz_run::Outcome outcome = fuzz_run::RunInSandbox(c.script, strlen(c.script));
        ASSERT_TRUE(outcome.ran) << c.script;
        EXPECT_TRUE(outcome.limitReached) << c.script;
        EXPECT_LE(sim::InputEventCount(), kMostEvents) << c.script;
        EXPECT_LE(sim::LinesRunCount(), fuzz_run::kLineLimit + 32767) << c.script;
        if (c.maxTime != 0) {
            EXPECT_LE(sim::Now(), c.maxTime) << c.script;
        }
    }
}

// A loop that appends 8,192 characters 600 times (4.9 MB) fills the disk
// at the bound of bytes written.
TEST(SandboxedRunBounds, TheDiskFillsAtTheWriteBound) {
    const std::string script =
        "SetBatchLines, 32767\nSetEnv, x, 0123456789abcdef\nRepeat, 9\nSetEnv, x, %x%%x%\n"
        "EndRepeat\nRepeat, 600\nFileAppend, %x%, big.txt\nEndRepeat\n";
    fuzz_run::Outcome outcome = fuzz_run::RunInSandbox(script.data(), script.size(), true);
    ASSERT_TRUE(outcome.ran);
    EXPECT_FALSE(outcome.limitReached);
    EXPECT_LE(sim::BytesWrittenCount(), fuzz_run::kWriteLimit);
    EXPECT_GE(sim::BytesWrittenCount(), fuzz_run::kWriteLimit - 8192);
    EXPECT_TRUE(HasChange(outcome, sim::FileChange::Created, "C:\\script\\big.txt"));
}

// Within one Send the event bound is exact: the Send stops at the first
// look for an end request past it and releases what it holds.
TEST(SandboxedRunBounds, ASendStopsRightAfterTheEventBound) {
    const char script[] = "SetKeyDelay, -1\nSend, {SHIFTDOWN}{a 999999999}\n";
    fuzz_run::Outcome outcome = fuzz_run::RunInSandbox(script, strlen(script));
    ASSERT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.limitReached);
    EXPECT_GE(sim::InputEventCount(), fuzz_run::kEventLimit + 1);
    EXPECT_LE(sim::InputEventCount(), fuzz_run::kEventLimit + 4);
    EXPECT_FALSE(sim::KeyIsDown(0x10));  // Shift
    EXPECT_FALSE(sim::KeyIsDown('A'));
}

}  // namespace
