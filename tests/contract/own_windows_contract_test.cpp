// The program's own windows: creation, timers on them and the message loop.
#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "platform/timing.h"

using namespace platform;
using namespace contract;

// These tests run real message loops on windows of the program's own and check which messages
// reach the window's handler, in which order, and how the loop ends. The handlers get no test
// context, so they record into variables outside the tests, which a test resets before it arms
// timers or posts messages. A timer expiry ends each loop by asking it to quit, and RunMessageLoop
// then returns the code given there.
class HostContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(HostContract, TimersFireInOrderOfTheirExpiry) {
    firedCount = 0;
    created = false;
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(created);  // the creation message arrives before CreateWindowFrom returns
    ArmTimer(window, 1, 300);
    ArmTimer(window, 2, 100);
    ArmTimer(window, 3, 200);
    EXPECT_EQ(7, RunMessageLoop());
    ASSERT_EQ(3, firedCount);
    EXPECT_EQ(2, fired[0]);
    EXPECT_EQ(3, fired[1]);
    EXPECT_EQ(1, fired[2]);
    DestroyWindowNow(window);
}

TEST_F(HostContract, NegativeIntervalFiresAtOnce) {
    firedCount = 0;
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    // Only three expiries are awaited, so this timer stays pending when the loop ends. The time
    // check below shows that nothing waited for its 5000 ms.
    ArmTimer(window, 1, 5000);
    ArmTimer(window, 4, -30);
    ArmTimer(window, 5, 0);
    ArmTimer(window, 6, 2000);
    uint32_t start = TickCount();
    EXPECT_EQ(7, RunMessageLoop());
    ASSERT_EQ(3, firedCount);
    EXPECT_EQ(4, fired[0]);
    EXPECT_EQ(5, fired[1]);
    EXPECT_EQ(6, fired[2]);
    // The unsigned difference stays right even if the tick count wraps to zero in between.
    EXPECT_LT(TickCount() - start, 4000u);
    DestroyWindowNow(window);
}

TEST_F(HostContract, AnIntervalOfZeroIsTheSystemsTimerAndBelowZeroIsPosted) {
    // A system timer's expiry comes only when no posted message waits; a
    // negative interval is posted at once, behind what was posted before.
    firedCount = 0;
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    ArmTimer(window, 5, 0);
    // A timer message can be posted with no timer behind it; its wparam, 9, is taken as the
    // timer's number. It overtakes timer 5 although that was armed first.
    ASSERT_TRUE(PostWindowMessage(window, kMsgTimer, 9, 0));
    ArmTimer(window, 4, -1);
    EXPECT_EQ(7, RunMessageLoop());
    ASSERT_EQ(3, firedCount);
    EXPECT_EQ(9, fired[0]);
    EXPECT_EQ(4, fired[1]);
    EXPECT_EQ(5, fired[2]);
    DestroyWindowNow(window);
}

TEST_F(HostContract, UnhandledCloseDestroysTheWindow) {
    destroyed = 0;
    Window window = MakeWindow();
    ASSERT_TRUE(IsWindowAlive(window));
    // Sending, unlike posting, returns after the message has been processed, so the results can be
    // checked without running a loop.
    SendWindowMessage(window, kMsgClose, 0, 0);
    EXPECT_EQ(1, destroyed);
    EXPECT_FALSE(IsWindowAlive(window));
}

namespace {

int stoppedRun[4];
int stoppedRunCount = 0;

// Stops each timer at its first expiry, since a timer would otherwise keep firing, and lets timer
// 3 end the loop with code 5. Messages it returns false for are left to the default handling.
bool StoppingHandler(Window window, uint32_t message, uintptr_t wparam, intptr_t,
                     intptr_t* result) {
    *result = 0;
    if (message != kMsgTimer) return false;
    StopTimer(window, uint32_t(wparam));
    if (stoppedRunCount < 4) stoppedRun[stoppedRunCount++] = int(wparam);
    if (wparam == 3) QuitMessageLoop(5);
    return true;
}

}  // namespace

TEST_F(HostContract, AStoppedTimerNeverFiresAndTheLoopEndsWithItsCode) {
    ASSERT_TRUE(RegisterWindowClass("ParvelStoppingContract", StoppingHandler));
    WindowParams spec = {"ParvelStoppingContract",
                         "Parvel stopping",
                         kStyleOverlappedWindow,
                         0,
                         kDefaultPosition,
                         kDefaultPosition,
                         200,
                         100,
                         nullptr,
                         0};
    Window window = CreateWindowFrom(spec);
    ASSERT_NE(nullptr, window);
    WindowParams child = {"static", "a child", kStyleChild | kStyleVisible, 0, 5, 5, 50, 20,
                          window,   7};
    EXPECT_NE(nullptr, CreateWindowFrom(child));
    WindowParams unknown = {
        "ParvelNoSuchClass", "x", kStyleOverlappedWindow, 0, 0, 0, 10, 10, nullptr, 0};
    EXPECT_EQ(nullptr, CreateWindowFrom(unknown));

    stoppedRunCount = 0;
    ArmTimer(window, 1, 50);
    ArmTimer(window, 2, 100);
    ArmTimer(window, 3, 300);
    StopTimer(window, 1);
    ArmTimer(window, 2, 200);     // arming again moves the expiry
    NoteLineRun(3, "Sleep, 10");  // tells a watching tool only
    NoteBranch(3, true);
    NoteNoWindowMatched("Untitled - Notepad", "");
    EXPECT_EQ(5, RunMessageLoop());
    ASSERT_EQ(2, stoppedRunCount);
    EXPECT_EQ(2, stoppedRun[0]);
    EXPECT_EQ(3, stoppedRun[1]);
    DestroyWindowNow(window);
    EXPECT_FALSE(IsWindowAlive(window));
}

// Looking for an end request during a blocking step.
namespace {

std::string handled;  // what reached the handler, in order

// Logs each command, close and tray message as text, so one string comparison checks both what
// arrived and in what order. The mask keeps the low 16 bits of wparam, which hold the command's
// number. The timer only ends the loop and leaves no entry.
bool NoteHandled(Window, uint32_t message, uintptr_t wparam, intptr_t, intptr_t* result) {
    *result = 0;
    switch (message) {
        case kMsgCommand:
            handled += "command " + std::to_string(wparam & 0xFFFF) + "; ";
            return true;
        case kMsgClose: handled += "close; "; return true;
        case kMsgTrayCallback: handled += "tray; "; return true;
        case kMsgTimer: QuitMessageLoop(0); return true;
        default: return false;
    }
}

}  // namespace

TEST_F(HostContract, EndRequestsAreTakenAndOtherMessagesStayQueued) {
    static bool registered = false;
    // A class can be registered only once per process, so the result is kept for repeated runs of
    // the test.
    if (!registered) registered = RegisterWindowClass("ParvelEndRequestContract", NoteHandled);
    WindowParams spec = {"ParvelEndRequestContract",
                         "end requests",
                         kStyleOverlappedWindow,
                         0,
                         10,
                         10,
                         200,
                         100,
                         nullptr,
                         0};
    Window window = CreateWindowFrom(spec);
    ASSERT_NE(nullptr, window);
    handled.clear();
    EXPECT_FALSE(TakeEndRequest(window, true));  // nothing queued
    // Four messages wait in this order: command 40001, close, command 40002, tray. The calls below
    // must pick out 40002 and the close from among them without disturbing 40001.
    PostWindowMessage(window, kMsgCommand, 40001, 0);
    PostWindowMessage(window, kMsgClose, 0, 0);
    PostWindowMessage(window, kMsgCommand, 40002, 0);
    PostWindowMessage(window, kMsgTrayCallback, 0, 0x0203);
    EXPECT_TRUE(TakeEndRequest(window, false));   // the tray menu's Exit
    EXPECT_EQ("tray; ", handled);                 // tray messages are handled at once
    EXPECT_FALSE(TakeEndRequest(window, false));  // a close counts only where allowed
    EXPECT_TRUE(TakeEndRequest(window, true));
    EXPECT_FALSE(TakeEndRequest(window, true));
    // Drops the "tray; " noted earlier, so the last check sees only what the loop delivers.
    handled.clear();
    ArmTimer(window, 1, 200);
    RunMessageLoop();
    // The absence of 40002 and the close shows that TakeEndRequest removed them from the queue
    // without passing them to the handler.
    EXPECT_EQ("command 40001; ", handled);  // the one message left
    DestroyWindowNow(window);
}
