// The window commands on the sim: each acts on the window its title and
// text find, does nothing (and waits nothing) when none matches, and
// pauses WinDelay after acting.
#include "platform/keyboard.h"
#include "script_runner.h"

namespace {

using platform::Window;

// Each test starts with two windows: notepad_, which has one child control holding "some text",
// and other_, which is in the foreground. The commands are mostly aimed at notepad_, so a change
// of the active window shows up. A test runs whole script lines and then checks two things: what
// the command added to the interval, and what the sim now says of the windows.
class WindowCommandsTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        notepad_ = sim::AddWindow("Notepad", "Untitled - Notepad");
        sim::AddChild(notepad_, "Edit", "some text");
        other_ = sim::AddWindow("Other", "Other window");
        sim::SetForeground(other_);
    }
    // Runs one line; returns what it added to the interval.
    int32_t Line(const std::string& text) {
        // A known start value makes the command's own share visible: a command that acts leaves
        // 520 here and Line returns 500, one that finds no window leaves 20 and Line returns 0.
        interpreter.NextInterval = 20;
        RunLine(text);
        return interpreter.NextInterval - 20;
    }
    Window notepad_ = nullptr;
    Window other_ = nullptr;
};

TEST_F(WindowCommandsTest, ShowStateCommands) {
    struct {
        const char* line;
        bool visible, minimized, maximized;
    } cases[] = {
        {"WinMinimize, Untitled", true, true, false},
        {"WinRestore, Untitled", true, false, false},
        {"WinMaximize, Untitled, some", true, false, true},
        {"WinHide, Untitled", false, false, true},
        {"WinShow, Untitled", true, false, true},
    };
    // The rows share one window and build on each other, so their order matters. WinHide and
    // WinShow expect maximized to be true only because the WinMaximize row came before them.
    for (const auto& c : cases) {
        EXPECT_EQ(500, Line(c.line)) << c.line;
        EXPECT_EQ(c.visible, sim::Info(notepad_).visible) << c.line;
        EXPECT_EQ(c.minimized, sim::Info(notepad_).minimized) << c.line;
        EXPECT_EQ(c.maximized, sim::Info(notepad_).maximized) << c.line;
    }
    EXPECT_FALSE(interpreter.DetectHiddenText);  // WinShow put it back
}

TEST_F(WindowCommandsTest, AMissingWindowChangesNothingAndAddsNoDelay) {
    // The last line has a title that matches notepad_ but a text that its control does not hold,
    // so it shows that a title alone is not enough once a text is given.
    for (const char* line : {"WinMinimize, Nothing", "WinClose, Nothing", "WinKill, Nothing",
                             "WinMove, Nothing, , 1, 2, 3, 4", "WinSetTitle, Nothing, , x",
                             "WinActivate, Nothing", "WinMaximize, Untitled, no such text"}) {
        EXPECT_EQ(0, Line(line)) << line;
    }
    // A zero delay alone would not prove that the commands left everything alone, so the recorded
    // messages and the window itself are checked as well.
    EXPECT_TRUE(sim::ForeignMessages().empty());
    EXPECT_TRUE(platform::IsWindowAlive(notepad_));
}

TEST_F(WindowCommandsTest, WinShowFindsHiddenWindowsOnlyForItself) {
    platform::ShowWindowAs(notepad_, platform::kShowHide);
    // The same hidden window is missed by WinRestore and found by WinShow, with DetectHiddenText
    // off before both. The flag must be off again afterwards, or the next command would find
    // hidden windows too.
    EXPECT_EQ(0, Line("WinRestore, Untitled"));
    EXPECT_EQ(500, Line("WinShow, Untitled"));
    EXPECT_TRUE(platform::IsWindowShown(notepad_));
    EXPECT_FALSE(interpreter.DetectHiddenText);
}

TEST_F(WindowCommandsTest, CloseKillMoveAndRetitle) {
    Window stubborn = sim::AddWindow("Stubborn", "Stubborn app");
    // A window that ignores a close request tells the two commands apart: WinClose still counts as
    // having acted and adds its 500, but only WinKill makes the window go away.
    sim::SetStubborn(stubborn, true);
    EXPECT_EQ(500, Line("WinClose, Stubborn"));
    EXPECT_TRUE(platform::IsWindowAlive(stubborn));  // it ignores the request
    EXPECT_EQ(500, Line("WinKill, Stubborn"));
    EXPECT_FALSE(platform::IsWindowAlive(stubborn));
    // Counted after both commands, so exactly one of the two closed the window by force.
    ASSERT_EQ(1u, sim::ForceClosed().size());

    platform::MoveWindowTo(notepad_, 100, 100, 500, 300);
    // Each row gives x, y, width and height, while the expected rectangle holds edges: 10 + 640 =
    // 650 and 20 + 480 = 500. The word default, in either case, keeps the size the row before
    // left, so row two keeps width 640 and ends at 5 + 640 = 645. An empty x or y counts as 0 and
    // does not keep the old position.
    struct {
        const char* line;
        platform::Rect rect;
    } moves[] = {
        {"WinMove, Untitled, , 10, 20, 640, 480", {10, 20, 650, 500}},
        {"WinMove, Untitled, , 5, 6, DEFAULT, 100", {5, 6, 645, 106}},
        {"WinMove, Untitled, , 7, 8, 200, default", {7, 8, 207, 108}},
        {"WinMove, Untitled, , , , 200, 100", {0, 0, 200, 100}},
        // Numbers at the edges of 32 bits wrap; nothing overflows.
        {"WinMove, Untitled, , 2147483647, -2147483648, 2147483647, -1",
         {INT32_MAX, INT32_MIN, -2, INT32_MAX}},
        {"WinMove, Untitled, , 1, 2, default, default", {1, 2, INT32_MIN, 1}},
    };
    // The rows must run in this order because of the kept sizes. In the wrapping rows 2147483647 +
    // 2147483647 becomes -2. The last row then reads the width back as -2 - 2147483647, which
    // wraps to 2147483647, and adding x = 1 gives INT32_MIN. Its height reads back as -1, so the
    // bottom is 2 - 1 = 1.
    for (const auto& m : moves) {
        EXPECT_EQ(500, Line(m.line)) << m.line;
        platform::Rect r = sim::Info(notepad_).rect;
        EXPECT_EQ(m.rect.left, r.left) << m.line;
        EXPECT_EQ(m.rect.top, r.top) << m.line;
        EXPECT_EQ(m.rect.right, r.right) << m.line;
        EXPECT_EQ(m.rect.bottom, r.bottom) << m.line;
    }

    // The new title is the rest of the line, comma included. In a title pattern the comma has to
    // be escaped, as in the WinClose below, or it would end the title and leave b as the text
    // pattern.
    EXPECT_EQ(500, Line("WinSetTitle, Untitled, , a, b"));
    EXPECT_EQ("a, b", sim::Info(notepad_).title);
    EXPECT_EQ(500, Line("WinClose, a\\, b"));
    EXPECT_FALSE(platform::IsWindowAlive(notepad_));
}

TEST_F(WindowCommandsTest, IfWindowCommands) {
    struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"IfWinExist, Untitled, ", true},         {"IfWinExist, Nothing, ", false},
        {"IfWinNotExist, Nothing, ", true},       {"IfWinNotExist, Untitled, ", false},
        {"IfWinActive, Other, ", true},           {"IfWinActive, Untitled, ", false},
        {"IfWinNotActive, Untitled, ", true},     {"IfWinNotActive, Nothing, ", true},
        {"IfWinNotActive, Other, ", false},       {"IfWinExist, Untitled, some", true},
        {"IfWinExist, Untitled, nothing", false},
    };
    // other_ is in the foreground from SetUp, which decides the active rows. A window that does
    // not exist counts as not active, so IfWinNotActive holds for Nothing.
    for (const auto& c : cases) {
        // Cleared for each row, so that a yes from an earlier row cannot pass for this one.
        StoreVariable("hit", "");
        // Most conditions end in a comma and a space, which leaves the text pattern empty before
        // the command to run is appended. The test itself must add no delay, whether it holds or
        // not.
        EXPECT_EQ(0, Line(std::string(c.condition) + ", SetEnv, hit, yes")) << c.condition;
        EXPECT_EQ(c.holds ? "yes" : "", Var("hit")) << c.condition;
    }
}

TEST_F(WindowCommandsTest, WinActivateBringsTheWindowForward) {
    EXPECT_EQ(500, Line("WinActivate, Untitled"));
    EXPECT_EQ(notepad_, platform::GetForegroundWin());
    EXPECT_TRUE(sim::Attachments().empty());  // allowed at once: no joined inputs
    EXPECT_TRUE(sim::KeyEvents().empty());

    // The 500 goes into the next interval and not onto the clock, so an unchanged clock shows that
    // no time was spent waiting for a window already in front.
    uint64_t before = sim::Now();
    EXPECT_EQ(500, Line("WinActivate, Untitled"));  // already in front: at once
    EXPECT_EQ(before, sim::Now());

    platform::ShowWindowAs(other_, platform::kShowMinimize);
    EXPECT_EQ(500, Line("WinActivate, Other"));
    EXPECT_FALSE(sim::Info(other_).minimized);  // restored first
}

TEST_F(WindowCommandsTest, WinActivateJoinsInputsAndTapsAltWhenRefused) {
    // Two refusals push the command through both of its earlier attempts, so that the last one is
    // what brings the window forward.
    sim::RefuseForeground(2);  // the direct request and the one after joining fail
    EXPECT_EQ(500, Line("WinActivate, Untitled"));
    EXPECT_EQ(notepad_, platform::GetForegroundWin());
    EXPECT_EQ("Alt+ Alt- Alt+ Alt-", sim::KeyEventsAsText());
    const auto& a = sim::Attachments();
    ASSERT_EQ(6u, a.size());
    // Both sim windows report thread 2, so the target and the front window have the same number
    // here and the third pair joins 2 to 2.
    uint32_t own = sim::kOwnThread, target = 2, front = 2;
    // The first three records join the pairs own and target, own and front, front and target.
    // Records 3 and 5 undo the first and third of them, so the inputs do not stay joined after the
    // command.
    EXPECT_TRUE(a[0].from == own && a[0].to == target && a[0].attach);
    EXPECT_TRUE(a[1].from == own && a[1].to == front && a[1].attach);
    EXPECT_TRUE(a[2].from == front && a[2].to == target && a[2].attach);
    EXPECT_TRUE(a[3].from == own && a[3].to == target && !a[3].attach);
    EXPECT_TRUE(a[5].from == front && a[5].to == target && !a[5].attach);
}

TEST_F(WindowCommandsTest, WinActivateGivesUpOnAWindowThatNeverComesForward) {
    // With -1 the refusals do not run out, so only the command's own time limit can end the wait.
    sim::RefuseForeground(-1);
    uint64_t before = sim::Now();
    // The window was found, so the usual delay is added even though it did not come forward.
    EXPECT_EQ(500, Line("WinActivate, Untitled"));
    EXPECT_EQ(other_, platform::GetForegroundWin());
    EXPECT_EQ(before + 2000, sim::Now());  // two seconds of polling, then on
}

TEST_F(WindowCommandsTest, WinActivateOfAHiddenWindowNeedsDetectHiddenText) {
    platform::ShowWindowAs(notepad_, platform::kShowHide);
    // The hidden window is not found at all here, hence no delay. Once detection is on, the same
    // line finds it, shows it and brings it to the front.
    EXPECT_EQ(0, Line("WinActivate, Untitled"));
    RunLine("DetectHiddenText, On");
    EXPECT_EQ(500, Line("WinActivate, Untitled"));
    EXPECT_TRUE(platform::IsWindowShown(notepad_));
    EXPECT_EQ(notepad_, platform::GetForegroundWin());
}

TEST_F(WindowCommandsTest, WinGetActiveStatsReportsTitleSizeAndPosition) {
    platform::MoveWindowTo(other_, 30, 40, 300, 200);
    RunLine("WinGetActiveStats, t, w, h, x, y");
    EXPECT_EQ("Other window", Var("t"));
    EXPECT_EQ("300", Var("w"));
    EXPECT_EQ("200", Var("h"));
    EXPECT_EQ("30", Var("x"));
    EXPECT_EQ("40", Var("y"));
    // A rectangle that spans more than 32 bits gives its size modulo 2^32.
    platform::MoveWindowTo(other_, INT32_MIN, 0, INT32_MAX, 1);
    RunLine("WinGetActiveStats, t, w, h, x, y");
    EXPECT_EQ("2147483647", Var("w"));
    EXPECT_EQ("-2147483648", Var("x"));
}

TEST_F(WindowCommandsTest, CommandsWithOnlyATitleClearTheTextPattern) {
    // The first command has to leave a text behind, otherwise the empty pattern after the second
    // one would prove nothing.
    RunLine("WinMinimize, Untitled, some");
    EXPECT_STREQ("some", interpreter.TextPattern);
    RunLine("WinRestore, Untitled");
    EXPECT_STREQ("", interpreter.TextPattern);
}

}  // namespace
