// Other programs' controls, on real controls under Wine and on the sim
// alike: ids, enabled states, window ids, texts read and replaced with a
// time limit, button presses and clicks, check states, list items and
// choices, posted characters and keys, the focus, and the time-out on a
// window that stopped answering.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "platform/process.h"
#include "platform/timing.h"

using namespace platform;

namespace {

// Claims no message, so the parent window adds no behaviour of its own to what the tests see of
// its controls.
bool PlainHandler(Window, uint32_t, uintptr_t, intptr_t, intptr_t*) { return false; }

// Equal values do not clash here: the low style bits are read by the control's own class, so 3
// means one thing to a Button and another to a ComboBox.
constexpr uint32_t kAutoCheckBox = 3;
constexpr uint32_t kDropDownList = 3;
constexpr uint32_t kListNotify = 1;
constexpr uint32_t kListReport = 1;  // a list view's report style

// Gives each test a fresh visible parent with five controls, so a test may change or destroy a
// control without touching the next test. Destroying the parent in TearDown takes the remaining
// children with it.
class ControlsContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        // SetUp runs once for each test, but the class needs registering only once in the process,
        // hence the static flag.
        static bool registered = false;
        if (!registered) registered = RegisterWindowClass("ParvelControlsContract", PlainHandler);
        WindowParams spec = {"ParvelControlsContract",
                             "Parvel controls contract",
                             kStyleOverlappedWindow | kStyleVisible,
                             0,
                             120,
                             120,
                             400,
                             300,
                             nullptr,
                             0};
        window_ = CreateWindowFrom(spec);
        ASSERT_NE(nullptr, window_);
        // The ids 11 to 15 are taken here; controls that a test adds use 16 and up.
        edit_ = Child("Edit", "first", 0, 11, 10, 10, 200, 24);
        check_ = Child("Button", "Wrap", kAutoCheckBox, 12, 10, 40, 120, 24);
        list_ = Child("ListBox", "", kListNotify, 13, 10, 70, 120, 80);
        combo_ = Child("ComboBox", "", kDropDownList, 14, 150, 70, 120, 120);
        greyed_ = Child("Button", "Greyed", kStyleDisabled, 15, 150, 40, 80, 24);
    }
    void TearDown() override {
        DestroyWindowNow(window_);
        contract::FinishAnswers();
    }
    Window Child(const char* className, const char* text, uint32_t style, intptr_t id, int32_t x,
                 int32_t y, int32_t width, int32_t height) {
        WindowParams spec = {
            className, text, kStyleChild | kStyleVisible | style, 0, x, y, width, height,
            window_,   id};
        return CreateWindowFrom(spec);
    }
    // Reads a control's whole text and checks the reported length against the string itself.
    // `length` starts at -1 so that a call that never sets it fails even for an empty text.
    std::string Text(Window control) {
        char text[256];
        int length = -1;
        EXPECT_EQ(Reply::Done, ReadControlText(control, text, sizeof text, &length, 2000));
        EXPECT_EQ(int(strlen(text)), length);
        return text;
    }
    Window window_ = nullptr, edit_ = nullptr, check_ = nullptr, list_ = nullptr, combo_ = nullptr,
           greyed_ = nullptr;
};

TEST_F(ControlsContract, IdsStatesAndWindowIds) {
    EXPECT_EQ(11, GetControlId(edit_));
    EXPECT_EQ(14, GetControlId(combo_));
    EXPECT_TRUE(IsWindowEnabled(edit_));
    EXPECT_FALSE(IsWindowEnabled(greyed_));
    uint64_t id = WindowIdOf(window_);
    EXPECT_NE(0u, id);
    EXPECT_LE(id, 0xFFFFFFFFu);  // the same number for 32- and 64-bit programs
    EXPECT_EQ(window_, WindowFromId(id));
    EXPECT_EQ(edit_, WindowFromId(WindowIdOf(edit_)));
    EXPECT_EQ(nullptr, WindowFromId(0));
    // The id is taken while the window lives. After the destruction it must look up to null and
    // not to the old handle.
    Window gone = Child("Static", "gone", 0, 16, 0, 0, 10, 10);
    uint64_t goneId = WindowIdOf(gone);
    DestroyWindowNow(gone);
    EXPECT_EQ(nullptr, WindowFromId(goneId));
}

TEST_F(ControlsContract, TextIsReadCutAndReplaced) {
    EXPECT_EQ("first", Text(edit_));
    // Room for three characters and the NUL, so "first" is cut to "fir". The length reported is
    // that of the copied part, 3, not the full 5.
    char small[4];
    int length = 0;
    EXPECT_EQ(Reply::Done, ReadControlText(edit_, small, sizeof small, &length, 2000));
    EXPECT_STREQ("fir", small);
    EXPECT_EQ(3, length);
    EXPECT_EQ(Reply::Done, WriteControlText(edit_, "second, longer", 2000));
    EXPECT_EQ("second, longer", Text(edit_));
    EXPECT_EQ("Wrap", Text(check_));
    // The handle is now stale. Both calls must say Gone, which a caller can tell from a control
    // that is merely slow (TimedOut).
    DestroyWindowNow(edit_);
    EXPECT_EQ(Reply::Gone, ReadControlText(edit_, small, sizeof small, &length, 2000));
    EXPECT_EQ(Reply::Gone, WriteControlText(edit_, "x", 2000));
}

TEST_F(ControlsContract, PressesAndClicksCheckAButton) {
    // The kind from the style: a check box, and a push button (the greyed one).
    EXPECT_EQ(3u, ButtonKind(check_));
    EXPECT_EQ(0u, ButtonKind(greyed_));
    // Starts at a value that is no check state, so the 0 expected below must have been written by
    // the call.
    int32_t state = -1;
    EXPECT_EQ(Reply::Done, GetCheckState(check_, &state, 2000));
    EXPECT_EQ(0, state);
    // The check box changes its own state when pressed: 0 becomes 1 here, and the click below
    // turns it back to 0.
    EXPECT_EQ(Reply::Done, PressButton(check_, 2000));
    EXPECT_EQ(Reply::Done, GetCheckState(check_, &state, 2000));
    EXPECT_EQ(1, state);
    // A posted click at the button's centre, once the thread takes it in.
    EXPECT_TRUE(PostClick(check_, kButtonLeft, 60, 12, 1));
    contract::TakeInput();
    EXPECT_EQ(Reply::Done, GetCheckState(check_, &state, 2000));
    EXPECT_EQ(0, state);
    // (A right click would open the edit field's menu, which waits for the user.)
    EXPECT_TRUE(PostClick(edit_, kButtonMiddle, 5, 5, 2));
    contract::TakeInput();
    DestroyWindowNow(check_);
    EXPECT_EQ(Reply::Gone, PressButton(check_, 2000));
    EXPECT_FALSE(PostClick(check_, kButtonLeft, 1, 1, 1));
}

TEST_F(ControlsContract, ListItemsAreReadAndChosen) {
    const char* const items[] = {"Arial", "Courier New", "Times"};
    contract::AddListItems(list_, ListKind::ListBox, items, 3);
    contract::AddListItems(combo_, ListKind::ComboBox, items, 3);
    // Must come before the list view is created: its class is not built into the window system but
    // comes from the common controls library, and creating a control of an unknown class fails.
    contract::LoadListViewClass();
    Window view = Child("SysListView32", "", kListReport, 17, 10, 160, 200, 100);
    ASSERT_NE(nullptr, view);
    contract::AddListItems(view, ListKind::ListView, items, 3);
    Window tree = Child("SysTreeView32", "", 0, 18, 220, 160, 150, 100);
    ASSERT_NE(nullptr, tree);
    contract::AddListItems(tree, ListKind::TreeView, items, 3);
    // All four kinds hold the same three items and must give the same answers, whatever messages
    // each kind needs underneath.
    for (Window control : {list_, combo_, view, tree}) {
        ListKind kind = control == combo_ ? ListKind::ComboBox
                        : control == view ? ListKind::ListView
                        : control == tree ? ListKind::TreeView
                                          : ListKind::ListBox;
        // 7 is neither "nothing chosen" (-1) nor a valid index, so a selection that was never
        // written cannot pass.
        int32_t count = 0, selected = 7;
        EXPECT_EQ(Reply::Done, GetListCount(control, kind, &count, 2000));
        EXPECT_EQ(3, count);
        char item[64];
        EXPECT_EQ(Reply::Done, GetListItem(control, kind, 1, item, sizeof item, 2000));
        EXPECT_STREQ("Courier New", item);
        // A size of 5 holds four characters and the NUL: "Courier New" becomes "Cour", and a cut
        // item still counts as Done.
        EXPECT_EQ(Reply::Done, GetListItem(control, kind, 1, item, 5, 2000));
        EXPECT_STREQ("Cour", item);
        // Indices run from 0 to 2, so 3 is the first one past the end. Gone here means that the
        // item does not exist, although the control itself is alive.
        EXPECT_EQ(Reply::Gone, GetListItem(control, kind, 3, item, sizeof item, 2000));
        EXPECT_EQ(Reply::Done, GetListSelection(control, kind, &selected, 2000));
        EXPECT_EQ(-1, selected);
        EXPECT_EQ(Reply::Done, SelectListItem(control, kind, 2, 2000));
        EXPECT_EQ(Reply::Done, GetListSelection(control, kind, &selected, 2000));
        EXPECT_EQ(2, selected);
        EXPECT_EQ(Reply::Gone, SelectListItem(control, kind, 5, 2000));
    }
    // A drop-down list shows its choice as its text.
    EXPECT_EQ("Times", Text(combo_));
    contract::TakeInput();
}

TEST_F(ControlsContract, PostedCharactersAndKeysTypeIntoAnEdit) {
    // Emptied first, so that the text checked below comes from the posted input alone.
    ASSERT_EQ(Reply::Done, WriteControlText(edit_, "", 2000));
    for (char c : std::string("ab"))
        EXPECT_TRUE(PostCharacter(edit_, uint16_t(c)));
    EXPECT_TRUE(PostKey(edit_, 0x08, false));  // Backspace, as a key
    EXPECT_TRUE(PostKey(edit_, 0x08, true));
    // Must happen before the C is posted. Translating the key posts the Backspace character as a
    // new message, so a C already waiting could be typed first and be the one deleted.
    contract::TakeInput();  // translated, it types
    EXPECT_TRUE(PostCharacter(edit_, 'C'));
    contract::TakeInput();
    // "ab" loses its b to the Backspace and then gains the C.
    EXPECT_EQ("aC", Text(edit_));
    EXPECT_EQ(Reply::Done, FocusControl(edit_, 2000));
    EXPECT_EQ(edit_, contract::FocusedWindow());
    DestroyWindowNow(edit_);
    // Posting waits for no answer, so these calls return only whether the message could be posted;
    // for a destroyed window it could not.
    EXPECT_FALSE(PostCharacter(edit_, 'x'));
    EXPECT_FALSE(PostKey(edit_, 0x41, false));
    EXPECT_EQ(Reply::Gone, FocusControl(edit_, 2000));
}

TEST_F(ControlsContract, AWindowThatStopsAnsweringTimesOutWithinTheLimit) {
    Process child = contract::StartCommandLine(
        contract::OtherProgram(0, 6000, "Parvel hung controls", contract::Manner::Hung));
    ASSERT_NE(nullptr, child);
    // The program starts on its own time, so its window has to be waited for before it can be
    // used.
    Window hung = contract::WaitForWindow("Parvel hung controls");
    ASSERT_NE(nullptr, hung);
    SleepMs(300);  // started, and no longer looking at its messages
    char text[64];
    int length = 0;
    int32_t state = 0, count = 0;
    // Six calls follow, each limited to 400 ms, so together they may take about 2400 ms. The bound
    // of 3000 leaves some slack, but would catch calls that spend their limit twice, once for each
    // message they send.
    uint32_t start = TickCount();
    EXPECT_EQ(Reply::TimedOut, ReadControlText(hung, text, sizeof text, &length, 400));
    EXPECT_EQ(Reply::TimedOut, WriteControlText(hung, "x", 400));
    EXPECT_EQ(Reply::TimedOut, PressButton(hung, 400));
    EXPECT_EQ(Reply::TimedOut, GetCheckState(hung, &state, 400));
    // The window is no list box, but that does not matter: the kind only chooses how to ask, and
    // nothing is answered.
    EXPECT_EQ(Reply::TimedOut, GetListCount(hung, ListKind::ListBox, &count, 400));
    EXPECT_EQ(Reply::TimedOut, FocusControl(hung, 400));
    EXPECT_LE(TickCount() - start, 3000u);
    // `text` was never initialised here, so this shows that a timed-out read leaves an empty
    // string and not whatever the buffer held.
    EXPECT_STREQ("", text);
    // The window no longer answers a request to close, so its program has to be ended by force, or
    // it would linger behind the next tests.
    CloseWindowForcibly(hung, 100, nullptr);
    CloseProcess(child);
}

}  // namespace
