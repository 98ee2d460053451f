// The host window on the sim: the tray icon, the menus, pausing, the close
// refusal under Break and the splash text's placement.
#include "host/host_window.h"
#include "platform/shell.h"
#include "resources/resource_ids.h"
#include "script_runner.h"

namespace {

using platform::SendWindowMessage;

// Mouse events on the tray icon arrive inside the tray callback message, so these two values
// travel as its lparam and are not sent as messages themselves.
constexpr uintptr_t kDoubleClick = 0x0203;
constexpr uintptr_t kRightButtonDown = 0x0204;

// User actions are booked with sim::At before Run starts the script, and they fire at their
// simulated time while the script sleeps. A test then ends either because the script closes, when
// Run returns that time, or because SetTimeLimit stops a script that would sleep on. What the user
// would see is read from the sim: the tray icon, the system menu and the windows' state.
class HostWindowTest : public ScriptTest {
  protected:
    // A script that runs for a while: the user acts meanwhile.
    static constexpr const char* kLongScript = "Sleep, 100000\n";
    // The window handle is read at the time of the call, so this is for callbacks that fire once
    // Run has made the window. The message has been handled on return, and the caller can check
    // its effect on the next line.
    void Send(uint32_t message, uintptr_t wparam, intptr_t lparam = 0) {
        SendWindowMessage(programRecord.MainWindow, message, wparam, lparam);
    }
};

TEST_F(HostWindowTest, StartsHiddenWithTheTrayIconAndThePauseItem) {
    // The name has to be in place before CreateWindows, which builds the icon's tip from it.
    CopyText(hostWindow.ProgramName,
             "a-program-name-that-is-longer-than-sixty-three-characters-in-all.exe");
    // 14 is the length of kLongScript with its newline. The windows are made without Run, so the
    // checks see the state before any line has run.
    scriptStore.FileLines(kLongScript, 14);
    ASSERT_TRUE(hostWindow.CreateWindows());
    EXPECT_FALSE(platform::IsWindowShown(programRecord.MainWindow));
    EXPECT_TRUE(sim::Tray().shown);
    EXPECT_EQ(platform::kMsgTrayCallback, sim::Tray().callbackMessage);
    // The longer program name is cut to 63 characters.
    EXPECT_EQ(63u, sim::Tray().tip.size());
    const auto& menu = sim::Info(programRecord.MainWindow).systemMenu;
    // Stops the test before the indexing below if an item is missing. The entry with the empty
    // text comes first, so the pause item is at index 1.
    ASSERT_EQ(2u, menu.size());
    EXPECT_EQ("", menu[0].text);
    EXPECT_EQ("Pause Script Execution", menu[1].text);
    EXPECT_EQ(kSysPause, menu[1].id);
    EXPECT_EQ("Compiled Parvel v2.64 Script.", sim::Info(programRecord.MainWindow).title);
    EXPECT_FALSE(platform::IsWindowShown(programRecord.SplashWindow));
}

// Pausing at 100 swaps the menu item for its resume form, which is seen at 200. At 300 the resume
// is obeyed although Break is off, and the pause sent right after it is ignored.
TEST_F(HostWindowTest, SystemMenuPausesAndResumes) {
    sim::At(100, [this] { Send(platform::kMsgSysCommand, kSysPause); });
    sim::At(200, [] {
        EXPECT_TRUE(interpreter.Paused);
        const auto& menu = sim::Info(programRecord.MainWindow).systemMenu;
        ASSERT_EQ(2u, menu.size());
        EXPECT_EQ("Resume Script Execution", menu[1].text);
    });
    // With Break off, resuming still works; pausing does not.
    sim::At(300, [this] {
        interpreter.BreakEnabled = false;
        Send(platform::kMsgSysCommand, kSysResume);
        EXPECT_FALSE(interpreter.Paused);
        Send(platform::kMsgSysCommand, kSysPause);
        EXPECT_FALSE(interpreter.Paused);
        interpreter.BreakEnabled = true;
    });
    sim::SetTimeLimit(400);
    Run(kLongScript);
    // The refused pause must not have changed the item either.
    EXPECT_EQ("Pause Script Execution", sim::Info(programRecord.MainWindow).systemMenu[1].text);
}

// The script turns Break off long before the close arrives at 100. Being alive at the limit of 500
// means that the close was ignored and not just delayed.
TEST_F(HostWindowTest, CloseIsRefusedWhileBreakIsOff) {
    sim::At(100, [this] { Send(platform::kMsgClose, 0); });
    sim::SetTimeLimit(500);
    Run("Break, Off\nSleep, 100000\n");
    EXPECT_TRUE(platform::IsWindowAlive(programRecord.MainWindow));  // still running at 500
}

TEST_F(HostWindowTest, CloseEndsTheScriptWhileBreakIsOn) {
    sim::At(100, [this] { Send(platform::kMsgClose, 0); });
    uint64_t end = Run(kLongScript);
    // Ending at exactly 100 shows that the close cut the long Sleep short.
    EXPECT_EQ(100u, end);
    EXPECT_FALSE(platform::IsWindowAlive(programRecord.MainWindow));
    EXPECT_FALSE(sim::Tray().shown);  // destroying the window takes the icon down
}

// Break, Off holds back the user's close only. No time limit is set here: the script has to end by
// itself after its last line.
TEST_F(HostWindowTest, TheScriptsOwnEndClosesEvenWithBreakOff) {
    uint64_t end = Run("Break, Off\nSetEnv, a, 1\n");
    EXPECT_EQ(50u, end);
}

TEST_F(HostWindowTest, TrayMenuGreysItsItemsWithBreakOffAndExitEnds) {
    sim::At(100, [this] {
        interpreter.BreakEnabled = false;
        // The choice is queued before the click, because the menu opens and is answered while the
        // message is handled.
        sim::QueueTrayMenuChoice(ID_TRAY_EXIT);
        Send(platform::kMsgTrayCallback, 0, kRightButtonDown);
    });
    sim::At(200, [this] {
        interpreter.BreakEnabled = true;
        sim::QueueTrayMenuChoice(ID_TRAY_PAUSE);
        Send(platform::kMsgTrayCallback, 0, kRightButtonDown);
    });
    sim::At(300, [this] {
        EXPECT_TRUE(interpreter.Paused);
        sim::QueueTrayMenuChoice(ID_TRAY_EXIT);
        Send(platform::kMsgTrayCallback, 0, kRightButtonDown);
    });
    uint64_t end = Run(kLongScript);
    ASSERT_EQ(3u, sim::TrayMenus().size());
    // Each record holds the menu as it was opened. The second was opened before its own Pause
    // choice took effect, so it is unchecked; the third, opened while paused, is checked.
    EXPECT_FALSE(sim::TrayMenus()[0].enabled);
    EXPECT_TRUE(sim::TrayMenus()[1].enabled);
    EXPECT_FALSE(sim::TrayMenus()[1].pauseChecked);
    EXPECT_TRUE(sim::TrayMenus()[2].pauseChecked);
    // Exit was also chosen at 100, from the greyed menu. An end at 300 proves that this first
    // choice did nothing, and that a paused script can still be ended.
    EXPECT_EQ(300u, end);
}

// The icon and the window take turns: showing the window removes the icon, and minimising hides
// the window and brings the icon back.
TEST_F(HostWindowTest, DoubleClickShowsTheWindowAndMinimisingHidesItAgain) {
    sim::At(100, [this] {
        Send(platform::kMsgTrayCallback, 0, kDoubleClick);
        EXPECT_TRUE(platform::IsWindowShown(programRecord.MainWindow));
        EXPECT_FALSE(platform::IsWindowMinimized(programRecord.MainWindow));
        EXPECT_FALSE(sim::Tray().shown);
        platform::ShowWindowAs(programRecord.MainWindow, platform::kShowMinimize);
        EXPECT_FALSE(platform::IsWindowShown(programRecord.MainWindow));
        EXPECT_TRUE(sim::Tray().shown);
    });
    sim::SetTimeLimit(200);
    Run(kLongScript);
    // One addition at the start and one when the window was minimised.
    EXPECT_EQ(2, sim::Tray().additions);
}

TEST_F(HostWindowTest, HideParvelWinTakesTheIconAwayUntilOff) {
    sim::At(100, [] {
        EXPECT_FALSE(sim::Tray().shown);
        platform::ShowWindowAs(programRecord.MainWindow, platform::kShowRestore);
        platform::ShowWindowAs(programRecord.MainWindow, platform::kShowMinimize);
        EXPECT_FALSE(sim::Tray().shown);  // no icon while hidden by the script
    });
    sim::SetTimeLimit(190);
    Run("HideParvelWin, On\nSleep, 150\nHideParvelWin, Off\nSleep, 100000\n");
    EXPECT_FALSE(sim::Tray().shown);
    ResetProgramState();
    sim::SetTimeLimit(300);
    Run("HideParvelWin, On\nSleep, 100\nHideParvelWin, Off\nSleep, 100000\n");
    EXPECT_TRUE(sim::Tray().shown);  // put back at once, the window still hidden
    EXPECT_FALSE(platform::IsWindowShown(programRecord.MainWindow));
}

// The tray request of HideParvelWin is carried out before the next line of
// the same tick runs, so a box that line shows already sees it done.
TEST_F(HostWindowTest, HideParvelWinActsBeforeTheNextLineOfItsTick) {
    struct Case {
        const char* script;
        int32_t hideLine;  // the HideParvelWin just before the box
        bool iconAtBox;
    };
    const Case cases[] = {
        {"SetBatchLines, 10\nHideParvelWin, On\nMsgBox, now\n", 2, false},
        {"SetBatchLines, 10\nHideParvelWin, On\nFrobnicate\n", 2, false},  // the error box
        {"SetBatchLines, 10\nHideParvelWin, On\nSleep, 50\nHideParvelWin, Off\nMsgBox, now\n", 4,
         true},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        std::vector<bool> iconAtBox;
        sim::SetBoxAnswerer([&](const char*, const char*, uint32_t) {
            iconAtBox.push_back(sim::Tray().shown);
            return 1;
        });
        sim::SetTimeLimit(1000);
        Run(c.script);
        ASSERT_EQ(1u, iconAtBox.size()) << c.script;
        EXPECT_EQ(c.iconAtBox, iconAtBox[0]) << c.script;
        // The box's line ran in the same tick as the HideParvelWin before
        // it: that line never ended a tick.
        for (const LineRun& r : LinesShown())
            EXPECT_NE(c.hideLine, r.line) << c.script;
    }
}

TEST_F(HostWindowTest, SplashTextStartsOneAndAHalfLinesAboveTheMiddle) {
    // One and a half lines of 15 come to 22 in whole numbers, so the top is 45 - 22 = 23 for a
    // height of 90. A height of 0 gives -22: the result is not held at zero.
    EXPECT_EQ(23, SplashTextTop(90, 15));
    EXPECT_EQ(-22, SplashTextTop(0, 15));
    // The limit stops the script in its Sleep, so the splash window made by Run still exists for
    // the steps below.
    sim::SetTimeLimit(100);
    Run(kLongScript);
    CopyText(interpreter.SplashText, "one\ntwo\nthree");
    platform::MoveWindowTo(programRecord.SplashWindow, 0, 0, 200, 90);
    SendWindowMessage(programRecord.SplashWindow, platform::kMsgPaint, 0, 0);
    EXPECT_EQ("one\ntwo\nthree", sim::Info(programRecord.SplashWindow).paintedText);
    // Three lines of text start at the same 23 as computed above: the top depends on the window
    // and line heights, not on how many lines there are.
    EXPECT_EQ(23, sim::Info(programRecord.SplashWindow).paintedTop);
}

}  // namespace
