// The step engine on the sim's virtual clock: the exact times at which lines
// run, batches, pauses, waits with time-outs, the adlib section and pausing.
#include "host/step_engine.h"
#include "script_runner.h"

namespace {

class StepEngineTest : public ScriptTest {};

TEST_F(StepEngineTest, ThreeLinesRunTwentyMillisecondsApartAndEndOnTheFourthTick) {
    uint64_t end = Run("SetEnv, a, 1\nSetEnv, b, 2\nSetEnv, c, 3\n");
    std::vector<LineRun> runs = LinesShown();
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(1, runs[0].line);
    EXPECT_EQ(10u, runs[0].time);
    EXPECT_EQ(30u, runs[1].time);
    EXPECT_EQ(50u, runs[2].time);
    EXPECT_EQ(70u, end);  // the fourth tick finds no line and closes the window
    EXPECT_FALSE(platform::IsWindowAlive(programRecord.MainWindow));
    EXPECT_EQ("3", Var("c"));
}

TEST_F(StepEngineTest, ABatchEndsAtTheFirstCommandThatRaisesTheInterval) {
    Run("SetBatchLines, 1000\n"
        "SetEnv, a, 1\nSetEnv, b, 2\nSleep, 100\nSetEnv, c, 3\nSleep, 10\n");
    std::vector<LineRun> runs = LinesShown();
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(1, runs[0].line);  // SetBatchLines itself ends its batch
    EXPECT_EQ(10u, runs[0].time);
    EXPECT_EQ(4, runs[1].line);  // lines 2 to 4 in one tick, 21 ms later
    EXPECT_EQ(31u, runs[1].time);
    EXPECT_EQ(6, runs[2].line);  // lines 5 and 6 120 ms after that
    EXPECT_EQ(151u, runs[2].time);
}

TEST_F(StepEngineTest, SleepStretchesTheNextInterval) {
    Run("Sleep, 250\nSetEnv, a, 1\n");
    std::vector<LineRun> runs = LinesShown();
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(270u, runs[1].time - runs[0].time);
}

TEST_F(StepEngineTest, NegativeSleepMakesTheNextTickComeAtOnce) {
    Run("Sleep, -100\nSetEnv, a, 1\nSetEnv, b, 1\n");
    std::vector<LineRun> runs = LinesShown();
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(10u, runs[0].time);
    EXPECT_EQ(10u, runs[1].time);
    EXPECT_EQ(30u, runs[2].time);
}

TEST_F(StepEngineTest, IntervalsFromZeroToNineWaitTheSystemsShortestTimer) {
    // 20 ms plus the Sleep: 0 to 9 ms arm the system's timer, which waits
    // 10 ms; below 0 the next tick comes at once.
    struct {
        const char* sleep;
        uint64_t gap;
    } cases[] = {{"-20", 10}, {"-15", 10}, {"-11", 10}, {"-10", 10}, {"-9", 11}, {"-21", 0}};
    for (const auto& c : cases) {
        ResetProgramState();
        Run(std::string("Sleep, ") + c.sleep + "\nSetEnv, a, 1\n");
        std::vector<LineRun> runs = LinesShown();
        ASSERT_EQ(2u, runs.size()) << c.sleep;
        EXPECT_EQ(c.gap, runs[1].time - runs[0].time) << c.sleep;
    }
}

TEST_F(StepEngineTest, WinWaitTimesOutWithErrorLevelOne) {
    Run("WinWait, Never there, , 2\nSetEnv, after, %ERRORLEVEL%\n");
    std::vector<LineRun> runs = LinesShown();
    EXPECT_EQ("1", Var("after"));
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(10u, runs.front().time);
    // The wait timer fires at 2010; the wait tick after it (2011) ends the
    // wait; the next tick runs line 2.
    EXPECT_EQ(2, runs.back().line);
    EXPECT_EQ(2031u, runs.back().time);
}

TEST_F(StepEngineTest, WinWaitEndsWhenTheWindowComesAndWaitsWinDelay) {
    sim::At(300, [] { sim::AddWindow("Notepad", "Untitled - Notepad"); });
    Run("WinWait, Untitled, , 5\nSetEnv, after, %ERRORLEVEL%\n");
    EXPECT_EQ("0", Var("after"));
    std::vector<LineRun> runs = LinesShown();
    // Wait ticks at 31, 51, ..., 311 finds the window; 20 + WinDelay later line 2 runs.
    EXPECT_EQ(2, runs.back().line);
    EXPECT_EQ(311u + 520u, runs.back().time);
}

TEST_F(StepEngineTest, AWaitThatEndsStopsItsTimer) {
    // The first wait ends at once; its one-second time-out must not end the
    // second wait, which has none.
    sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::At(2500, [] { sim::AddWindow("Later", "Later window"); });
    Run("WinWait, Untitled, , 1\nWinWait, Later window\nSetEnv, after, %ERRORLEVEL%\n");
    EXPECT_EQ("0", Var("after"));
    std::vector<LineRun> runs = LinesShown();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(3, runs.back().line);
    EXPECT_GT(runs.back().time, 2500u);
}

TEST_F(StepEngineTest, AnErrorStopsTheBatchAndTheScript) {
    uint64_t end = Run("SetEnv, a, 1\nBogus, line\nSetEnv, c, 3\n");
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Line 2:\nBogus, line\n\nError: Unknown command.", sim::Boxes()[0].text);
    EXPECT_EQ("", Var("c"));
    EXPECT_EQ(30u, end);
    EXPECT_EQ(0, programRecord.ExitCode);
}

TEST_F(StepEngineTest, ExitEndsWithItsCode) {
    Run("Exit, 3\nSetEnv, never, 1\n");
    EXPECT_EQ(3, programRecord.ExitCode);
    EXPECT_EQ("", Var("never"));
}

TEST_F(StepEngineTest, BadVariableReferenceShowsTheLineAsWritten) {
    Run("SetEnv, z, 50%\n");
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ(
        "Line 1:\nSetEnv, z, 50%\n\nError: Unable to expand the variables in this line. "
        "(Badly formatted).",
        sim::Boxes()[0].text);
}

TEST_F(StepEngineTest, DebugTextShowsTheLineOrAFixedText) {
    Run("SetEnv, a, %A_NUMBATCHLINES%\nHideParvelDebug, on\nSetEnv, b, 1\n");
    const auto& titles = sim::OwnTitles();
    std::vector<std::string> shown;
    for (const auto& t : titles) {
        if (t.window == hostWindow.editWindow) shown.push_back(t.text);
    }
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ("Line: 1\r\n\r\nSetEnv, a, 1", shown[0]);
    EXPECT_EQ("Line: 2\r\n\r\nHideParvelDebug, on", shown[1]);  // built before it runs
    EXPECT_EQ("Executing script...", shown[2]);
}

// The adlib section: title, text, command.
TEST_F(StepEngineTest, AdlibFiresRestoresAndWaitsTwoSeconds) {
    platform::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::SetForeground(notepad);
    sim::SetTimeLimit(5000);
    Run("Sleep, 10000\n[ADLIB]\nUntitled, , WinMinimizeAll\n");
    std::vector<uint64_t> fired;
    for (const auto& m : sim::ForeignMessages())
        fired.push_back(m.time);
    // Fires at 10 after WinDelay (500); the restore tick at 1030 (20 + the
    // command's WinDelay); the next scan 2020 ms later fires again.
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(510u, fired[0]);
    EXPECT_EQ(1030u + 2020u + 500u, fired[1]);
    EXPECT_TRUE(LinesShown().empty());  // no main line ran meanwhile
}

TEST_F(StepEngineTest, AdlibWithANegativeWinDelayFiresWithoutAPause) {
    platform::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::At(100, [notepad] { sim::SetForeground(notepad); });
    sim::SetTimeLimit(1000);
    Run("SetWinDelay, -300\nSleep, 200\nSleep, 10000\n[ADLIB]\nUntitled, , WinMinimizeAll\n");
    // Lines at 10 and 30; the tick at 250 finds the window and fires at once.
    ASSERT_FALSE(sim::ForeignMessages().empty());
    EXPECT_EQ(250u, sim::ForeignMessages()[0].time);
}

TEST_F(StepEngineTest, AdlibGotoDropsTheSavedState) {
    platform::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::SetForeground(notepad);
    sim::At(100, [] { sim::SetForeground(sim::AddWindow("Other", "Other")); });
    Run("Sleep, 10000\nHandler:\nSetEnv, handled, yes\n[ADLIB]\nUntitled, , Goto, Handler\n");
    EXPECT_EQ("yes", Var("handled"));
    std::vector<LineRun> runs = LinesShown();
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(2, runs[0].line);  // the label line right after the firing tick
    EXPECT_EQ(530u, runs[0].time);
    EXPECT_EQ(3, runs[1].line);
}

TEST_F(StepEngineTest, AdlibGosubRunsTheSubroutineBeforeTheRestore) {
    platform::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::SetForeground(notepad);
    sim::At(100, [] { sim::SetForeground(sim::AddWindow("Other", "Other")); });
    Run("SetEnv, a, %sub%\nExit\nSub:\nSetEnv, sub, ran\nReturn\n"
        "[ADLIB]\nUntitled, , Gosub, Sub\n");
    EXPECT_EQ("ran", Var("a"));
    std::vector<LineRun> runs = LinesShown();
    ASSERT_EQ(4u, runs.size());  // Exit, in the last tick, is not shown
    EXPECT_EQ(3, runs[0].line);
    EXPECT_EQ(530u, runs[0].time);
    EXPECT_EQ(4, runs[1].line);
    EXPECT_EQ(5, runs[2].line);
    EXPECT_EQ(570u, runs[2].time);
    // 590: the restore; line 1 runs 2020 ms later.
    EXPECT_EQ(1, runs[3].line);
    EXPECT_EQ(590u + 2020u, runs[3].time);
}

TEST_F(StepEngineTest, AdlibLineWithoutItsTextFieldIsAnError) {
    sim::SetForeground(sim::AddWindow("Notepad", "Untitled - Notepad"));
    Run("Sleep, 100\n[ADLIB]\nUntitled, Exit\n");
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Line 3:\nUntitled, Exit\n\nError: The number of parameters is incorrect.",
              sim::Boxes()[0].text);
}

TEST_F(StepEngineTest, PauseStandsStillWhileTheWaitTimerStillTimesOut) {
    sim::At(100, [] {
        platform::SendWindowMessage(programRecord.MainWindow, platform::kMsgSysCommand, kSysPause,
                                    0);
    });
    sim::At(3000, [] {
        platform::SendWindowMessage(programRecord.MainWindow, platform::kMsgSysCommand, kSysResume,
                                    0);
    });
    Run("WinWait, Never there, , 1\nSetEnv, after, %ERRORLEVEL%\n");
    EXPECT_EQ("1", Var("after"));
    std::vector<LineRun> runs = LinesShown();
    for (const LineRun& r : runs) {
        if (r.time > 100 && r.time < 3000) {
            EXPECT_EQ(1, r.line) << r.time;  // the text stays
        }
    }
    // Ticks run every 20 ms from 31 on; the first after 3000 (3011) ends the
    // wait by its time-out, the next one runs line 2.
    EXPECT_EQ(2, runs.back().line);
    EXPECT_EQ(3031u, runs.back().time);
}

// Pauses and time-outs asked to be longer than 32 bits can hold stop at the
// largest interval instead of wrapping round to a short (or no) one.
struct LongPause {
    const char* script;
    uint32_t timer;    // the timer that carries the pause
    uint64_t armedAt;  // the virtual time of the tick that armed it
};

class LongPauseTest : public StepEngineTest, public ::testing::WithParamInterface<LongPause> {};

TEST_P(LongPauseTest, NeverBecomesShorter) {
    sim::AddWindow("Present", "Present");
    sim::SetTimeLimit(60u * 1000u);
    Run(GetParam().script);
    EXPECT_EQ("", Var("after")) << "the line after the pause ran";
    EXPECT_EQ(int64_t(GetParam().armedAt) + INT32_MAX,
              sim::TimerDueAt(programRecord.MainWindow, GetParam().timer));
}

INSTANTIATE_TEST_SUITE_P(
    Saturation, LongPauseTest,
    ::testing::Values(
        LongPause{"Sleep, 2147483647\nSetEnv, after, ran\n", kStepTimer, 10},
        LongPause{"SetWinDelay, 2147483647\nWinActivate, Present\nSetEnv, after, ran\n", kStepTimer,
                  30},
        // 4294968 seconds wrapped to 704 ms, and 2147484 seconds below 0
        // (no time-out at all).
        LongPause{"WinWait, Absent, , 4294968\nSetEnv, after, %ERRORLEVEL%\n", kWaitTimer, 10},
        LongPause{"WinWait, Absent, , 2147484\nSetEnv, after, %ERRORLEVEL%\n", kWaitTimer, 10}));

}  // namespace

TEST_F(StepEngineTest, TheHistoryOfShownLinesStaysBoundedOverALongRun) {
    sim::SetTimeLimit(UINT64_MAX);
    Run("Repeat, 15000\nSetEnv, x, %A_NUMBATCHLINES%\nEndRepeat\nSetEnv, done, 1\n");
    const auto& titles = sim::OwnTitles();
    EXPECT_LT(titles.size(), sim::kTitleHistoryRecords);
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ("Line: 4\r\n\r\nSetEnv, done, 1", titles.back().text);  // the newest are kept
    EXPECT_EQ("1", Var("done"));
}

TEST_F(StepEngineTest, TheSimsLogsStayBoundedOverALongRun) {
    // Each WinMinimizeAll posts a command to the taskbar, which the sim logs.
    sim::SetTimeLimit(UINT64_MAX);
    sim::AddProgram("tool", 0, 10);
    const int times = int(sim::kLogRecords) + 20000;
    Run("SetBatchLines, 32767\nSetWinDelay, 0\nRepeat, " + std::to_string(times) +
        "\nWinMinimizeAll\nEndRepeat\nRunWait, tool\nRunWait, tool\nSetEnv, done, 1\n");
    EXPECT_EQ("1", Var("done"));
    const auto& posted = sim::ForeignMessages();
    EXPECT_LE(posted.size(), sim::kLogRecords);
    EXPECT_GT(posted.size(), sim::kLogRecords / 2);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(platform::FindTopWindow("Shell_TrayWnd", nullptr), posted.back().window);
    EXPECT_EQ(2u, sim::Started().size());
    EXPECT_TRUE(sim::AllChildrenClosed());
}

TEST_F(StepEngineTest, LinesRunAgainBehaveAsTheFirstTime) {
    // What the line path keeps about a line between its runs (its command,
    // the command of its If) must not change what the line does: the If
    // takes its branch by the current value, a label stays a label, and a
    // bad command is reported when it is first reached.
    Run("SetBatchLines, 100\n"
        "SetEnv, n, 0\n"
        "Repeat, 4\n"
        "Again:\n"
        "EnvAdd, n, 1\n"
        "IfEqual, n, 2, SetEnv, two, %n%\n"
        "IfEqual, n, 3, IfNotEqual, two, , Bogus, x\n"
        "SetEnv, last, %n%\n"
        "EndRepeat\n");
    EXPECT_EQ("2", Var("two"));
    EXPECT_EQ("2", Var("last"));  // stopped at the third pass
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Line 7:\nIfEqual, n, 3, IfNotEqual, two, , Bogus, x\n\nError: Unknown command.",
              sim::Boxes()[0].text);
}
