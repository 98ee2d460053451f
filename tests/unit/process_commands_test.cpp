// Run, RunWait and Shutdown on the sim.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/startup.h"
#include "script_runner.h"
#include "tests/temp_dir.h"

namespace {

// Runs script lines that start programs or shut the system down, on a simulated platform, and
// checks what the sim recorded: started programs, message boxes, shutdown requests and live
// windows. Each test begins with two registered programs, one long-lived with a window and one
// that soon ends with a nonzero code. Tests that call ResetProgramState midway then set up again
// what their next lines need, before running them.
class ProcessCommandsTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        sim::AddProgram("notepad", 0, 100000, "Untitled - Notepad");
        // Ends after 500 ms with exit code 3; the times and the code expected of RunWait below
        // follow from these two numbers.
        sim::AddProgram("tool", 3, 500);
    }
};

// Show words match whole and in either case: Min minimizes, while mini is unknown and falls back
// to a normal window. A blank directory field arrives as an empty string.
TEST_F(ProcessCommandsTest, RunStartsWithDirectoryAndShowModeAndGoesOn) {
    TempDir temp("parvel-run");
    const std::string& dir = temp.Path();
    std::string line = "Run, notepad.exe, " + dir + ", HIDE";
    struct {
        std::string line;
        std::string workingDir;
        int show;
    } cases[] = {
        {"Run, notepad.exe", "", platform::kShowNormal},
        {"Run, notepad.exe,", "", platform::kShowNormal},
        {"Run, notepad.exe, , max", "", platform::kShowMaximized},
        {"Run, notepad.exe, , Min", "", platform::kShowMinimize},
        {"Run, notepad.exe, , mini", "", platform::kShowNormal},
        {line, dir, platform::kShowHide},
    };
    for (const auto& c : cases) {
        interpreter.NextInterval = 20;
        RunLine(c.line);
        EXPECT_EQ(20, interpreter.NextInterval) << c.line;  // Run does not end the batch
        ASSERT_FALSE(sim::Started().empty());
        EXPECT_EQ("notepad.exe", sim::Started().back().commandLine) << c.line;
        EXPECT_EQ(c.workingDir, sim::Started().back().workingDir) << c.line;
        EXPECT_EQ(c.show, sim::Started().back().showCode) << c.line;
    }
    EXPECT_TRUE(sim::AllChildrenClosed());
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(ProcessCommandsTest, StartedProgramsInheritTheVariables) {
    RunLine("SetEnv, Greeting, hello");
    RunLine("Run, tool --flag");
    ASSERT_EQ(1u, sim::Started().size());
    bool found = false;
    for (const auto& var : sim::Started()[0].environment) {
        if (var.first == "Greeting" && var.second == "hello") found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(ProcessCommandsTest, AProgramThatCannotStartIsAnError) {
    for (const char* line : {"Run, nosuchprogram.exe", "RunWait, nosuchprogram",
                             "Run, notepad.exe, Z:\\\\no\\\\such\\\\dir"}) {
        ResetProgramState();
        // Registered anew for each line, so that the third one can fail only because of its
        // directory.
        sim::AddProgram("notepad", 0, 1000);
        RunLine(line);
        EXPECT_EQ("Unable to run program.  (Ensure that backslashes \\ have been used properly).",
                  LastError())
            << line;
        EXPECT_EQ(Exec::Stopped, interpreter.ExecState);
    }
}

TEST_F(ProcessCommandsTest, RunWaitHoldsTheScriptUntilTheProgramEnds) {
    Run("RunWait, tool.exe\nSetEnv, code, %ERRORLEVEL%\n");
    EXPECT_EQ("3", Var("code"));
    std::vector<LineRun> runs = LinesShown();
    // Started at 10 (the wait ticks show line 1 meanwhile), ended at 510: the
    // wait tick at 511 sees it, line 2 runs at 531.
    ASSERT_GE(runs.size(), 2u);
    // The last two entries are compared from the end, because the number of entries before them is
    // not fixed.
    EXPECT_EQ(1, runs[runs.size() - 2].line);
    EXPECT_EQ(2, runs.back().line);
    EXPECT_EQ(531u, runs.back().time);
    EXPECT_TRUE(sim::AllChildrenClosed());
}

TEST_F(ProcessCommandsTest, ExitCodesAreSigned) {
    // The code does not fit a signed 32-bit number, so it wraps: 3221225477 - 4294967296 =
    // -1073741819, which is what the script must see.
    sim::AddProgram("crash", int32_t(uint32_t(3221225477u)), 10);
    Run("RunWait, crash\nSetEnv, code, %ERRORLEVEL%\n");
    EXPECT_EQ("-1073741819", Var("code"));
}

TEST_F(ProcessCommandsTest, ShutdownStopsTheScriptAndAsksTheSystem) {
    osVersionInfo.Fill();  // Windows XP on the sim
    RunLine("Shutdown, abc");
    ASSERT_EQ(1u, sim::ShutdownRequests().size());
    EXPECT_EQ(0u, sim::ShutdownRequests()[0]);  // log off
    EXPECT_EQ(Exec::Stopped, interpreter.ExecState);

    ResetProgramState();
    osVersionInfo.Fill();
    sim::DenyShutdownPrivilege(true);
    RunLine("Shutdown, 1");
    EXPECT_EQ("Unable to process shutdown (access rights error).", LastError());
    EXPECT_TRUE(sim::ShutdownRequests().empty());
}

TEST_F(ProcessCommandsTest, ForcedShutdownOnThe95FamilyClosesOtherWindowsFirst) {
    sim::SetOsVersion(1, 4, 10, 1998);
    osVersionInfo.Fill();
    platform::Window other = sim::AddWindow("App", "Some program");
    // Placed on the sim's own thread, which sets it apart from the other window: the forced close
    // must spare it.
    programRecord.MainWindow = sim::AddWindow("Parvel", "main", false, sim::kOwnThread);
    RunLine("Shutdown, 5");
    EXPECT_FALSE(platform::IsWindowAlive(other));
    EXPECT_TRUE(platform::IsWindowAlive(programRecord.MainWindow));
    ASSERT_EQ(1u, sim::ShutdownRequests().size());
    // 5 is 4 (force) plus 1, so 1 is left.
    EXPECT_EQ(1u, sim::ShutdownRequests()[0]);  // the force bit cleared
}

}  // namespace
