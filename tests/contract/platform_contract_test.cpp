// The platform contract: what the core relies on from the platform. The
// same tests run against the sim natively and against win32 under Wine;
// where the two differ, the sim is wrong.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/own_windows.h"
#include "platform/timing.h"
#include "platform/ui.h"

using namespace platform;

// Exercises the platform calls one area at a time: environment, string table, message boxes,
// windows with their timers and messages, sleeping, and the clipboard. Most tests write or create
// something through one call and observe it through another, checking both the returned count or
// status and the buffer's content. Several buffers start as "junk", so that an empty result proves
// the call cleared them. The window tests share recording variables and a window class that is
// registered once, so each resets the variables it is about to check.
class PlatformContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(PlatformContract, EnvironmentNamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(SetEnvVar("ParvelContractName", "first"));
    char out[64];
    EXPECT_EQ(5u, GetEnvVar("PARVELCONTRACTNAME", out, sizeof out));
    EXPECT_STREQ("first", out);
    // Setting under another spelling replaces the same variable; it does not create a second one.
    ASSERT_TRUE(SetEnvVar("parvelcontractname", "second"));
    EXPECT_EQ(6u, GetEnvVar("ParvelContractName", out, sizeof out));
    EXPECT_STREQ("second", out);
}

// A missing and an empty variable both return 0, so the return value alone cannot tell them apart.
// A value that does not fit leaves the buffer empty, not cut.
TEST_F(PlatformContract, EnvironmentReportsMissingAndTooLongValues) {
    char out[8] = "junk";
    EXPECT_EQ(0u, GetEnvVar("ParvelContractNeverSet", out, sizeof out));
    EXPECT_STREQ("", out);

    ASSERT_TRUE(SetEnvVar("ParvelContractLong", "0123456789"));
    // Ten characters and the terminating zero need 11 bytes, but only 8 are there. On success the
    // count leaves the zero out, so a result of at least the buffer's size means that the value
    // did not fit.
    EXPECT_EQ(11u, GetEnvVar("ParvelContractLong", out, sizeof out));  // size needed
    EXPECT_STREQ("", out);

    ASSERT_TRUE(SetEnvVar("ParvelContractEmpty", ""));
    EXPECT_EQ(0u, GetEnvVar("ParvelContractEmpty", out, sizeof out));
    EXPECT_STREQ("", out);
}

TEST_F(PlatformContract, EnvironmentRefusesNamesWithEqualsSign) {
    // The equals sign separates name and value in the environment, so it cannot be part of an
    // ordinary name.
    EXPECT_FALSE(SetEnvVar("a=b", "x"));
    EXPECT_FALSE(SetEnvVar("", "x"));
}

TEST_F(PlatformContract, StringTableHoldsTheProgramTexts) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {3, "Unable to open the script file."},
        {5, "Unknown command."},
        {7, "Unable to run program.  (Ensure that backslashes \\ have been used properly)."},
        {9,
         "Stack underflow error (Return with no matching Gosub, or, EndRepeat with no "
         "matching Repeat)."},
        {11, "Parvel Error"},
    };
    // The returned length leaves out the terminating zero, as strlen does. The id is added to each
    // message because all cases share these lines.
    for (const Case& c : cases) {
        char out[256];
        EXPECT_EQ(int(strlen(c.text)), LoadResourceString(c.id, out, sizeof out)) << c.id;
        EXPECT_STREQ(c.text, out) << c.id;
    }
}

TEST_F(PlatformContract, StringTableCutsToTheBufferAndMissesCleanly) {
    char out[6];
    // Six bytes hold five characters of "Parvel Error" and the zero. Unlike an environment value,
    // a text that is too long is cut, and the count is that of the characters copied.
    EXPECT_EQ(5, LoadResourceString(11, out, sizeof out));
    EXPECT_STREQ("Parve", out);
    char none[16] = "junk";
    EXPECT_EQ(0, LoadResourceString(999, none, sizeof none));
    EXPECT_STREQ("", none);
}

TEST_F(PlatformContract, MessageBoxReturnsThePressedButton) {
    // The answer must be arranged first, because ShowMessageBox does not return until a button has
    // been pressed. The title given here is the same as the box's own.
    contract::AnswerNextBox("Parvel contract yes-no", kReplyNo);
    EXPECT_EQ(kReplyNo, ShowMessageBox(nullptr, "Press No", "Parvel contract yes-no", kBoxYesNo));
    contract::AnswerNextBox("Parvel contract ok", kReplyOk);
    EXPECT_EQ(kReplyOk, ShowMessageBox(nullptr, "Press OK", "Parvel contract ok",
                                       kBoxOk | kBoxIconError | kBoxSystemModal));
}

// A window class whose handler records timer expiries in order.
namespace {

// The handler's record of what happened. It outlives a single test, so a test must reset what it
// checks before making its window or running the loop.
int fired[8];
int firedCount = 0;
int destroyed = 0;
bool created = false;

// Notes creation, destruction and timer expiries. Each timer is stopped when it first fires, so
// its number is recorded once, and the third expiry ends the loop with code 7. A test that runs
// the loop therefore has to provide three expiries, or the loop would go on waiting. Other
// messages, a close among them, return false and get the default handling.
bool RecordingHandler(Window window, uint32_t message, uintptr_t wparam, intptr_t,
                      intptr_t* result) {
    *result = 0;
    switch (message) {
        case kMsgCreate: created = true; return true;
        case kMsgDestroy: ++destroyed; return true;
        case kMsgTimer:
            StopTimer(window, uint32_t(wparam));
            if (firedCount < 8) fired[firedCount++] = int(wparam);
            if (firedCount == 3) QuitMessageLoop(7);
            return true;
        default: return false;
    }
}

// Registers the class on first use and tries again on a later call if that failed. The window is
// created without the visible style, so it starts hidden; the visibility test depends on that. The
// caller has to destroy it.
Window MakeWindow() {
    static bool registered = false;
    if (!registered) registered = RegisterWindowClass("ParvelContract", RecordingHandler);
    WindowParams spec = {"ParvelContract",
                         "Parvel contract window",
                         kStyleOverlappedWindow,
                         0,
                         kDefaultPosition,
                         kDefaultPosition,
                         300,
                         200,
                         nullptr,
                         0};
    return CreateWindowFrom(spec);
}

}  // namespace

TEST_F(PlatformContract, TimersFireInOrderOfTheirExpiry) {
    firedCount = 0;
    created = false;
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(created);  // the creation message arrives before CreateWindowFrom returns
    // The numbers run against the intervals on purpose: 100, 200 and 300 ms belong to timers 2, 3
    // and 1, so firing in order of arming would be noticed.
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

TEST_F(PlatformContract, NegativeIntervalFiresAtOnce) {
    firedCount = 0;
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    // With -30, 0 and 2000 ms ahead of it, this timer would come fourth, and the loop ends at the
    // third expiry.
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
    // The third expiry is due at about 2000 ms, which leaves ample room below 4000 on a slow
    // machine while still ruling out a wait for timer 1.
    EXPECT_LT(TickCount() - start, 4000u);
    DestroyWindowNow(window);
}

TEST_F(PlatformContract, AnIntervalOfZeroIsTheSystemsTimerAndBelowZeroIsPosted) {
    // A system timer's expiry comes only when no posted message waits; a
    // negative interval is posted at once, behind what was posted before.
    firedCount = 0;
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    // Armed first but expected last: 9 and 4 are posted messages and are taken from the queue in
    // their order before the system's timer gets its turn.
    ArmTimer(window, 5, 0);
    ASSERT_TRUE(PostWindowMessage(window, kMsgTimer, 9, 0));
    ArmTimer(window, 4, -1);
    EXPECT_EQ(7, RunMessageLoop());
    ASSERT_EQ(3, firedCount);
    EXPECT_EQ(9, fired[0]);
    EXPECT_EQ(4, fired[1]);
    EXPECT_EQ(5, fired[2]);
    DestroyWindowNow(window);
}

TEST_F(PlatformContract, UnhandledCloseDestroysTheWindow) {
    destroyed = 0;
    Window window = MakeWindow();
    ASSERT_TRUE(IsWindowAlive(window));
    // RecordingHandler returns false for a close, so the default handling destroys the window.
    // That in turn sends the destroy message counted below.
    SendWindowMessage(window, kMsgClose, 0, 0);
    EXPECT_EQ(1, destroyed);
    EXPECT_FALSE(IsWindowAlive(window));
}

namespace {
// Stores the child whose title is "child text" in the Window that context points to. Returning
// true keeps the enumeration going; if several children matched, the last would be kept.
bool CollectChild(Window window, void* context) {
    char text[64];
    GetWindowTitle(window, text, sizeof text);
    if (strcmp(text, "child text") == 0) *static_cast<Window*>(context) = window;
    return true;
}
}  // namespace

TEST_F(PlatformContract, WindowsHaveTitlesVisibilityAndChildren) {
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowShown(window));
    char title[64];
    EXPECT_EQ(22, GetWindowTitle(window, title, sizeof title));
    EXPECT_STREQ("Parvel contract window", title);
    // The buffer size counts the terminating zero, so 8 bytes give 7 characters: "Parvel" and the
    // blank after it.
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
    EXPECT_FALSE(IsWindowShown(edit));  // its parent is hidden

    // Showing the parent is enough to make the child count as shown, since the child already has
    // the visible style.
    ShowWindowAs(window, kShowShow);
    EXPECT_TRUE(IsWindowShown(window));
    EXPECT_TRUE(IsWindowShown(edit));
    ShowWindowAs(window, kShowHide);
    EXPECT_FALSE(IsWindowShown(window));
    EXPECT_TRUE(SetWindowTitle(window, "renamed"));
    GetWindowTitle(window, title, sizeof title);
    EXPECT_STREQ("renamed", title);
    DestroyWindowNow(window);
    // Destroying a window takes its children with it, so edit needs no call of its own.
    EXPECT_FALSE(IsWindowAlive(edit));
    // A window that is gone gives an empty title, and the old text does not stay in the buffer.
    EXPECT_EQ(0, GetWindowTitle(window, title, sizeof title));
    EXPECT_STREQ("", title);
}

TEST_F(PlatformContract, TaskbarAndDesktopExist) {
    EXPECT_NE(nullptr, FindTopWindow("Shell_TrayWnd", nullptr));
    Rect screen;
    // With the left and top edges at 0, right and bottom are the screen's width and height.
    ASSERT_TRUE(GetWindowRectangle(GetDesktopWin(), &screen));
    EXPECT_EQ(0, screen.left);
    EXPECT_EQ(0, screen.top);
    EXPECT_GT(screen.right, 0);
    EXPECT_GT(screen.bottom, 0);
}

TEST_F(PlatformContract, SleepLetsTimePass) {
    uint32_t start = TickCount();
    SleepMs(120);
    // The bound lies 20 ms below the time slept because the tick count advances in coarse steps.
    EXPECT_GE(TickCount() - start, 100u);
    SleepMs(-5);  // returns at once
}

// The clipboard, as the variable clipboard uses it.

TEST_F(PlatformContract, ClipboardTextWrittenReadsBack) {
    // The backslash, the percent sign and the line break have to come back unchanged.
    const char* text = "Parvel, clipboard \\ 100% \r\n second line";
    ASSERT_TRUE(WriteClipboardText(nullptr, text));
    EXPECT_TRUE(ClipboardHasText());
    char out[64] = "junk";
    // The capacity counts characters without the terminating zero, so one byte of the buffer is
    // held back. In the same way the 7-byte buffer below is passed as 6 and receives "Parvel" and
    // its zero.
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ(text, out);
    char cut[7];
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, cut, 6));
    EXPECT_STREQ("Parvel", cut);

    // An owner window works as well, and a second write replaces the first.
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WriteClipboardText(window, "second"));
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(window, out, sizeof out - 1));
    EXPECT_STREQ("second", out);
    DestroyWindowNow(window);
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("second", out);  // the text outlives its owner

    // An empty text is still a text: reading it gives Text, whereas a cleared clipboard gives
    // NoText.
    ASSERT_TRUE(WriteClipboardText(nullptr, ""));
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("", out);
}

TEST_F(PlatformContract, EmptyClipboardReadsAsNoText) {
    // Puts a text there first, so that the clearing has something to remove.
    ASSERT_TRUE(WriteClipboardText(nullptr, "something"));
    contract::ClearClipboard();
    EXPECT_FALSE(ClipboardHasText());
    char out[16] = "junk";
    EXPECT_EQ(ClipboardRead::NoText, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("", out);
}

TEST_F(PlatformContract, HeldClipboardCannotBeReadOrWritten) {
    ASSERT_TRUE(WriteClipboardText(nullptr, "before"));
    // While the clipboard is held, asking whether it has text still works, but reading and writing
    // fail. Unreadable keeps this case apart from a clipboard without text.
    contract::HoldClipboard(true);
    EXPECT_TRUE(ClipboardHasText());  // still announced
    char out[16] = "junk";
    EXPECT_EQ(ClipboardRead::Unreadable, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("", out);
    EXPECT_FALSE(WriteClipboardText(nullptr, "during"));
    // The hold must end before the next read. The text is then still "before", so the refused
    // write changed nothing.
    contract::HoldClipboard(false);
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("before", out);
}

// Looking for an end request during a blocking step.
namespace {

std::string handled;  // what reached the handler, in order

// Turns each command, close and tray message into a piece of text in order of arrival. A command's
// number is the low half of wparam, so 40001 gives "command 40001; ". The timer ends the loop and
// is not noted.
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

TEST_F(PlatformContract, EndRequestsAreTakenAndOtherMessagesStayQueued) {
    // Static, so that running the test again in the same process does not register the class
    // twice.
    static bool registered = false;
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
    PostWindowMessage(window, kMsgCommand, 40001, 0);
    PostWindowMessage(window, kMsgClose, 0, 0);
    PostWindowMessage(window, kMsgCommand, 40002, 0);
    PostWindowMessage(window, kMsgTrayCallback, 0, 0x0203);
    // Finds 40002 behind an ordinary command and a close that is not allowed to count, and leaves
    // both of those queued.
    EXPECT_TRUE(TakeEndRequest(window, false));   // the tray menu's Exit
    EXPECT_EQ("tray; ", handled);                 // tray messages are handled at once
    EXPECT_FALSE(TakeEndRequest(window, false));  // a close counts only where allowed
    // The close passed over by the two calls before is still there and is taken now. The next call
    // finds no further request, although 40001 is still waiting.
    EXPECT_TRUE(TakeEndRequest(window, true));
    EXPECT_FALSE(TakeEndRequest(window, true));
    handled.clear();
    // Posted messages come before timer expiries, so 40001 reaches the handler before this timer
    // ends the loop.
    ArmTimer(window, 1, 200);
    RunMessageLoop();
    EXPECT_EQ("command 40001; ", handled);  // the one message left
    DestroyWindowNow(window);
}
