// The shell's parts of the host window: the tray icon, the system menu, the
// tray menu, the keyboard focus and the splash window's painting.
#include <string>

#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "platform/shell.h"
#include "resources/resource_ids.h"

using namespace platform;

namespace {

// Drives the shell side of the platform layer on real or simulated windows and asks the contract
// helpers what became visible. Each test makes its own window, acts on it, and destroys it at its
// end, which also ends the window's children. A menu choice has to be arranged before the menu is
// shown, and TearDown calls FinishAnswers even when an ASSERT has left a test early. The painting
// test works through a window class of its own, whose handler shares the file's global variables
// with the test.
class ShellContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(ShellContract, TheTrayIconComesAndGoes) {
    Window window = contract::MakeWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(contract::TrayIconShown(window, 1));
    // The tip has 64 characters, one more than the 63 it speaks of; adding the icon must succeed
    // all the same.
    ASSERT_TRUE(AddTrayIcon(window, 1, kMsgTrayCallback,
                            "A tip longer than the sixty-three characters that the tray keeps"));
    EXPECT_TRUE(contract::TrayIconShown(window, 1));
    // No icon was added under number 2, so this fails, and the next line still finds icon 1 to
    // delete.
    EXPECT_FALSE(DeleteTrayIcon(window, 2));
    EXPECT_TRUE(DeleteTrayIcon(window, 1));
    EXPECT_FALSE(contract::TrayIconShown(window, 1));
    EXPECT_FALSE(DeleteTrayIcon(window, 1));
    DestroyWindowNow(window);
}

TEST_F(ShellContract, ItemsAreAppendedToTheStandardSystemMenu) {
    Window window = contract::MakeWindow();
    ASSERT_NE(nullptr, window);
    // Number 0 with a null text appends a separator, which the helper lists as a dash before the
    // bar.
    AppendSystemMenuItem(window, 0, nullptr);
    AppendSystemMenuItem(window, 0x110, "&Pause Script");
    EXPECT_EQ("-|&Pause Script", contract::SystemMenuItems(window));
    ResetSystemMenu(window);
    // The helper lists appended items only, so an empty string means that the reset took both of
    // them away.
    EXPECT_EQ("", contract::SystemMenuItems(window));
    AppendSystemMenuItem(window, 0x120, "Again");
    EXPECT_EQ("Again", contract::SystemMenuItems(window));
    DestroyWindowNow(window);
}

TEST_F(ShellContract, TheTrayMenuSendsTheChosenCommand) {
    Window window = contract::MakeWindow();
    ASSERT_NE(nullptr, window);
    ShowWindowAs(window, kShowNormal);
    struct {
        uint32_t choice;
        bool enabled;
        int expected;  // the command that arrives; 0 for none
    } cases[] = {{ID_TRAY_EXIT, true, ID_TRAY_EXIT},
                 {ID_TRAY_PAUSE, true, ID_TRAY_PAUSE},
                 {ID_TRAY_EXIT, false, 0}};
    for (const auto& c : cases) {
        // Must come before ShowTrayMenu, so that the choice is ready when the menu opens.
        contract::ChooseNextMenuItem(c.choice);
        ShowTrayMenu(window, c.enabled, true);
        contract::FinishAnswers();
        // The command arrives as a message, hence the pumping. Choosing exit gives ID_TRAY_EXIT in
        // the first case, but 0 in the third, where enabled is false.
        EXPECT_EQ(c.expected, contract::PumpMessages(window)) << c.choice << " " << c.enabled;
    }
    DestroyWindowNow(window);
}

TEST_F(ShellContract, TheKeyboardFocusGoesToTheChosenControl) {
    Window window = contract::MakeWindow();
    ASSERT_NE(nullptr, window);
    ShowWindowAs(window, kShowNormal);
    SetForegroundWin(window);
    WindowParams spec = {"edit", "", kStyleChild | kStyleVisible | kStyleBorder, 0, 0, 0, 100, 20,
                         window, 1};
    Window first = CreateWindowFrom(spec);
    // The first control covers heights 0 to 20, so starting the second at 30 keeps them apart.
    spec.y = 30;
    spec.childId = 2;
    Window second = CreateWindowFrom(spec);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    SetKeyboardFocus(second);
    EXPECT_EQ(second, contract::FocusedWindow());
    // Moving the focus back shows that it follows each call and does not merely rest where it
    // first landed.
    SetKeyboardFocus(first);
    EXPECT_EQ(first, contract::FocusedWindow());
    DestroyWindowNow(window);
}

// State shared by the test and the two plain functions below, which have no fixture to keep it in.
// While the text is null the handler leaves painting to the default.
const char* textToPaint = nullptr;
int paints = 0;
int32_t seenClientHeight = 0;
int32_t seenTextHeight = 0;

// Handed to PaintCenteredText, which calls it with both heights; they are kept so that the test
// can check them after the repaint.
int32_t NoteHeights(int32_t clientHeight, int32_t textHeight) {
    seenClientHeight = clientHeight;
    seenTextHeight = textHeight;
    return 4;
}

bool PaintingHandler(Window window, uint32_t message, uintptr_t, intptr_t, intptr_t* result) {
    *result = 0;
    if (message != kMsgPaint || textToPaint == nullptr) return false;
    PaintCenteredText(window, textToPaint, NoteHeights);
    ++paints;
    return true;
}

TEST_F(ShellContract, ARepaintPaintsTheTextNowAndErasesWhatWasThere) {
    // Static, so that the class is registered once per process even if the test is repeated;
    // Windows refuses a second registration of the same name.
    static bool registered = false;
    if (!registered) registered = RegisterWindowClass("ParvelPaintContract", PaintingHandler);
    ASSERT_TRUE(registered);
    WindowParams spec = {"ParvelPaintContract",
                         "Parvel paint",
                         kStyleOverlappedWindow,
                         0,
                         60,
                         60,
                         320,
                         200,
                         nullptr,
                         0};
    Window window = CreateWindowFrom(spec);
    ASSERT_NE(nullptr, window);
    ShowWindowAs(window, kShowNormal);
    SetForegroundWin(window);
    contract::TakeInput();

    textToPaint = "Words of a splash text, centred and broken where they do not fit";
    // Set to zero right before the repaint, so that the count covers only painting done from here
    // on.
    paints = 0;
    RepaintWindow(window);
    EXPECT_GE(paints, 1);  // before RepaintWindow returns
    EXPECT_TRUE(contract::ShowsInk(window));
    Rect rect = {0, 0, 0, 0};
    ASSERT_TRUE(GetWindowRectangle(window, &rect));
    // The window is 200 high with its title bar and borders, so the client area must be lower than
    // the whole but still above 100.
    EXPECT_GT(seenClientHeight, 100);
    EXPECT_LE(seenClientHeight, rect.bottom - rect.top);
    EXPECT_GT(seenTextHeight, 5);
    EXPECT_LT(seenTextHeight, 50);

    textToPaint = nullptr;  // the default painting: the background only
    RepaintWindow(window);
    // The words painted before must be gone, so the repaint has to erase the background and not
    // just skip the text.
    EXPECT_FALSE(contract::ShowsInk(window));
    DestroyWindowNow(window);
}

}  // namespace
