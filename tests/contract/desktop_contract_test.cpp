// The desktop's windows: titles, visibility, children, the taskbar and
// the desktop window.
#include <string.h>

#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/host.h"

using namespace platform;
using namespace contract;

class DesktopContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

namespace {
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
    EXPECT_FALSE(IsWindowShown(window));
    char title[64];
    EXPECT_EQ(22, GetWindowTitle(window, title, sizeof title));
    EXPECT_STREQ("Parvel contract window", title);
    EXPECT_EQ(7, GetWindowTitle(window, title, 8));  // cut to the buffer
    EXPECT_STREQ("Parvel ", title);

    WindowSpec spec = {
        "edit", "child text", kStyleChild | kStyleVisible | kStyleBorder, 0, 0, 0, 100, 20, window,
        1};
    Window edit = CreateWindowFrom(spec);
    ASSERT_NE(nullptr, edit);
    Window found = nullptr;
    EnumerateChildWindows(window, CollectChild, &found);
    EXPECT_EQ(edit, found);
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
    EXPECT_FALSE(IsWindowAlive(edit));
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
