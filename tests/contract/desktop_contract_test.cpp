// The desktop's windows: titles, visibility, children, the taskbar and
// the desktop window.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "platform/process.h"
#include "platform/timing.h"

using namespace platform;
using namespace contract;

class DesktopContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

namespace {
// Finds a child by its text and stores it through `context`, which must point to a Window. It goes
// on after a match, so with several matches the last one would win.
bool CollectChild(Window window, void* context) {
    char text[64];
    GetWindowTitle(window, text, sizeof text);
    if (strcmp(text, "child text") == 0) *static_cast<Window*>(context) = window;
    return true;
}
}  // namespace

TEST_F(DesktopContract, WindowsHaveTitlesVisibilityAndChildren) {
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    // MakeWindow does not set the visible style, so the window stays hidden until it is shown
    // below.
    EXPECT_FALSE(IsWindowShown(window));
    char title[64];
    EXPECT_EQ(22, GetWindowTitle(window, title, sizeof title));
    EXPECT_STREQ("Parvel contract window", title);
    // The size counts the NUL, so 8 leaves seven characters: "Parvel" and the space after it.
    EXPECT_EQ(7, GetWindowTitle(window, title, 8));  // cut to the buffer
    EXPECT_STREQ("Parvel ", title);

    WindowParams spec = {
        "edit", "child text", kStyleChild | kStyleVisible | kStyleBorder, 0, 0, 0, 100, 20, window,
        1};
    Window edit = CreateWindowFrom(spec);
    ASSERT_NE(nullptr, edit);
    Window found = nullptr;
    EnumerateChildWindows(window, CollectChild, &found);
    EXPECT_EQ(edit, found);
    // The child has the visible style, yet counts as shown only while its parent is shown too.
    // That is why showing the parent below is enough for both.
    EXPECT_FALSE(IsWindowShown(edit));  // its parent is hidden

    ShowWindowAs(window, kShowShow);
    EXPECT_TRUE(IsWindowShown(window));
    EXPECT_TRUE(IsWindowShown(edit));
    ShowWindowAs(window, kShowHide);
    EXPECT_FALSE(IsWindowShown(window));
    EXPECT_TRUE(SetWindowTitle(window, "renamed"));
    GetWindowTitle(window, title, sizeof title);
    EXPECT_STREQ("renamed", title);
    DestroyWindowNow(window);
    // Destroying a parent destroys its children, so the edit's handle is dead without a call of
    // its own.
    EXPECT_FALSE(IsWindowAlive(edit));
    // `title` still holds "renamed" from above, so the empty string below shows that a failed read
    // clears the buffer.
    EXPECT_EQ(0, GetWindowTitle(window, title, sizeof title));
    EXPECT_STREQ("", title);
}

TEST_F(DesktopContract, TaskbarAndDesktopExist) {
    EXPECT_NE(nullptr, FindTopWindow("Shell_TrayWnd", nullptr));
    Rect screen;
    ASSERT_TRUE(GetWindowRectangle(GetDesktopWin(), &screen));
    EXPECT_EQ(0, screen.left);
    EXPECT_EQ(0, screen.top);
    EXPECT_GT(screen.right, 0);
    EXPECT_GT(screen.bottom, 0);
}

namespace {

// Waits up to 10 s for the window to go.
bool GoesAway(Window window) {
    // 200 rounds of 50 ms make the 10 s. Another program closes its window on its own time, so a
    // single check would be a race; the loop ends as soon as the window is gone.
    for (int i = 0; i < 200 && IsWindowAlive(window); ++i)
        SleepMs(50);
    return !IsWindowAlive(window);
}

}  // namespace

TEST_F(DesktopContract, WindowsAreMovedMinimizedAndRestored) {
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    ShowWindowAs(window, kShowNormal);
    ASSERT_TRUE(MoveWindowTo(window, 40, 50, 320, 240));
    Rect rect = {0, 0, 0, 0};
    ASSERT_TRUE(GetWindowRectangle(window, &rect));
    EXPECT_EQ(40, rect.left);
    EXPECT_EQ(50, rect.top);
    // The rectangle holds edges, not sizes: 40 + 320 = 360 and 50 + 240 = 290.
    EXPECT_EQ(360, rect.right);
    EXPECT_EQ(290, rect.bottom);
    EXPECT_FALSE(IsWindowMinimized(window));
    ShowWindowAs(window, kShowMinimize);
    EXPECT_TRUE(IsWindowMinimized(window));
    ShowWindowAs(window, kShowRestore);
    EXPECT_FALSE(IsWindowMinimized(window));
    DestroyWindowNow(window);
    // A dead handle must make both calls return false.
    EXPECT_FALSE(MoveWindowTo(window, 0, 0, 10, 10));
    EXPECT_FALSE(GetWindowRectangle(window, &rect));
}

TEST_F(DesktopContract, TheForegroundAndTheOrderOfOwnWindows) {
    Window older = MakeWindow();
    Window newer = MakeWindow();
    ShowWindowAs(older, kShowNormal);
    ShowWindowAs(newer, kShowNormal);
    EXPECT_TRUE(SetForegroundWin(newer));
    EXPECT_EQ(newer, GetForegroundWin());
    EXPECT_TRUE(BringWindowToFront(older));
    // Top windows are enumerated from the front to the back. `older` was brought to the front
    // last, so it is met first and the digits read 12, although `newer` was created later.
    Order order = {older, newer, 0};
    EnumerateTopWindows(NoteOrder, &order);
    EXPECT_EQ(12, order.seen);
    EXPECT_TRUE(SetForegroundWin(older));
    EXPECT_EQ(older, GetForegroundWin());
    EXPECT_EQ(CurrentThread(), WindowThread(older));
    // A thread cannot be attached to its own input, so this must be refused.
    EXPECT_FALSE(AttachThreadInputs(CurrentThread(), CurrentThread(), true));
    DestroyWindowNow(older);
    DestroyWindowNow(newer);
    // 0 stands for "no such window", so callers can test for it before attaching to a thread.
    EXPECT_EQ(0u, WindowThread(older));
    EXPECT_FALSE(SetForegroundWin(older));
    EXPECT_FALSE(BringWindowToFront(older));
}

TEST_F(DesktopContract, AnotherProgramsWindowClosesWhenAskedUnlessStubborn) {
    // Asked by a posted and by a sent close message.
    for (bool posted : {true, false}) {
        // Each round needs a program of its own, because the one before has closed its window.
        Process process =
            contract::StartCommandLine(contract::OtherProgram(0, 20000, "Parvel contract polite"));
        ASSERT_NE(nullptr, process) << posted;
        Window polite = contract::WaitForWindow("Parvel contract polite");
        ASSERT_NE(nullptr, polite) << posted;
        uint32_t thread = WindowThread(polite);
        EXPECT_NE(0u, thread);
        EXPECT_NE(CurrentThread(), thread);
        EXPECT_TRUE(AttachThreadInputs(CurrentThread(), thread, true));
        // Undone before the window is closed, so that the two threads do not stay joined.
        EXPECT_TRUE(AttachThreadInputs(CurrentThread(), thread, false));
        if (posted) {
            EXPECT_TRUE(PostWindowMessage(polite, kMsgClose, 0, 0));
        } else {
            EXPECT_EQ(0, SendWindowMessage(polite, kMsgClose, 0, 0));
        }
        EXPECT_TRUE(GoesAway(polite)) << posted;
        EXPECT_FALSE(PostWindowMessage(polite, kMsgClose, 0, 0));
        // A sent message gives 0 for a dead window as well as for a handled close, so the result
        // alone proves nothing; that the window went is checked by GoesAway.
        EXPECT_EQ(0, SendWindowMessage(polite, kMsgClose, 0, 0));
        CloseProcess(process);
    }

    Process process = contract::StartCommandLine(
        contract::OtherProgram(0, 20000, "Parvel contract stubborn", Manner::Stubborn));
    ASSERT_NE(nullptr, process);
    Window stubborn = contract::WaitForWindow("Parvel contract stubborn");
    ASSERT_NE(nullptr, stubborn);
    EXPECT_TRUE(PostWindowMessage(stubborn, kMsgClose, 0, 0));
    // Sending returns only after the window has dealt with the message, so the check that follows
    // cannot pass merely because the request was still waiting.
    EXPECT_EQ(0, SendWindowMessage(stubborn, kMsgClose, 0, 0));
    EXPECT_TRUE(IsWindowAlive(stubborn));
    int32_t code = 0;
    EXPECT_FALSE(ProcessEnded(process, &code));
    // With no callback the wait cannot be cut short; after 300 ms the program is ended.
    CloseWindowForcibly(stubborn, 300, nullptr);
    EXPECT_TRUE(GoesAway(stubborn));
    CloseProcess(process);
}

TEST_F(DesktopContract, ForcedClosingEndsTheProgramThatHoldsOut) {
    Process process = contract::StartCommandLine(
        contract::OtherProgram(0, 20000, "Parvel contract holding out", Manner::Stubborn));
    ASSERT_NE(nullptr, process);
    Window window = contract::WaitForWindow("Parvel contract holding out");
    ASSERT_NE(nullptr, window);
    CloseWindowForcibly(window, 300, nullptr);
    EXPECT_TRUE(GoesAway(window));
    int32_t code = 0;
    // The window can vanish a little before its process has ended, so the exit state is polled as
    // well, for up to 10 s.
    for (int i = 0; i < 200 && !ProcessEnded(process, &code); ++i)
        SleepMs(50);
    EXPECT_TRUE(ProcessEnded(process, &code));
    // A program ended by force reports 1. `code` started at 0, so the value must come from the
    // ended process.
    EXPECT_EQ(1, code);
    CloseProcess(process);

    // The program's own window is asked only, never ended by force.
    destroyed = 0;
    Window own = MakeWindow();
    CloseWindowForcibly(own, 300, nullptr);
    // Exactly one destruction message shows that the window closed in the normal way. Force would
    // have ended the test program itself.
    EXPECT_EQ(1, destroyed);
    EXPECT_FALSE(IsWindowAlive(own));
}

namespace {

// Counts the calls of both callbacks below, so each part of the test sets it back to 0 first.
int asked = 0;
// Returning false tells CloseWindowForcibly to stop waiting.
bool GiveUp() {
    ++asked;
    return false;
}
// Returning true lets the wait run to its limit.
bool KeepOn() {
    ++asked;
    return true;
}

}  // namespace

TEST_F(DesktopContract, AForcedCloseWaitsForAWindowThatDoesNotAnswerUnlessCutShort) {
    Process process = contract::StartCommandLine(
        contract::OtherProgram(0, 20000, "Parvel contract hung", Manner::Hung));
    ASSERT_NE(nullptr, process);
    Window window = contract::WaitForWindow("Parvel contract hung");
    ASSERT_NE(nullptr, window);

    // Cut short: the wait ends and nothing more is done.
    asked = 0;
    uint32_t start = TickCount();
    CloseWindowForcibly(window, 5000, GiveUp);
    // The limit was 5000 ms, so a return within 2000 shows that the callback ended the wait and
    // not the clock.
    EXPECT_LT(TickCount() - start, 2000u);
    // After one false the callback is not asked again.
    EXPECT_EQ(1, asked);
    EXPECT_TRUE(IsWindowAlive(window));
    int32_t code = 0;
    // Cutting the wait short also spares the program: neither the window nor its process may be
    // gone.
    EXPECT_FALSE(ProcessEnded(process, &code));

    // Waited out: the program that holds it is ended.
    asked = 0;
    // The same window as before, still hung, so the earlier call that gave up must not keep this
    // one from working.
    CloseWindowForcibly(window, 600, KeepOn);
    EXPECT_TRUE(GoesAway(window));
    for (int i = 0; i < 200 && !ProcessEnded(process, &code); ++i)
        SleepMs(50);
    EXPECT_TRUE(ProcessEnded(process, &code));
    EXPECT_EQ(1, code);
    CloseProcess(process);
}
