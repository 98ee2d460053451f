// The mouse as the mouse commands rely on it: an absolute move puts the
// cursor where the conversion of the screen's pixels says, alike on the sim
// and on Windows, and BlockUserInput can be called whether or not the
// system has BlockInput.
#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/mouse.h"

using namespace platform;

class MouseContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
};

TEST_F(MouseContract, AnAbsoluteMovePutsTheCursorOnThatPixel) {
    Rect screen = {0, 0, 0, 0};
    ASSERT_TRUE(GetWindowRectangle(GetDesktopWin(), &screen));
    ASSERT_GT(screen.right, 100);
    ASSERT_GT(screen.bottom, 100);
    struct {
        int32_t x, y;  // screen pixels
    } cases[] = {{30, 60},
                 {screen.right / 2, screen.bottom / 2},
                 {0, 0},
                 {screen.right - 1, screen.bottom - 1}};
    for (const auto& c : cases) {
        int32_t ax = int32_t(int64_t(c.x) * 65536 / screen.right);
        int32_t ay = int32_t(int64_t(c.y) * 65536 / screen.bottom);
        SendMouseEvent(kMouseAbsolute | kMouseMove, ax, ay);
        int32_t x = -1, y = -1;
        ASSERT_TRUE(GetCursorPosition(&x, &y));
        // The conversion back may truncate by one pixel.
        EXPECT_NEAR(c.x, x, 1) << c.x << ", " << c.y;
        EXPECT_NEAR(c.y, y, 1) << c.x << ", " << c.y;
    }
}

// Unblocking input that was never blocked leaves the program's own mouse
// events working: the cursor still goes where they send it.
TEST_F(MouseContract, UnblockingInputIsHarmless) {
    Rect screen = {0, 0, 0, 0};
    ASSERT_TRUE(GetWindowRectangle(GetDesktopWin(), &screen));
    ASSERT_GT(screen.right, 100);
    ASSERT_GT(screen.bottom, 100);
    const int32_t targets[][2] = {{40, 50}, {screen.right / 3, screen.bottom / 3}};
    for (const auto& target : targets) {
        BlockUserInput(false);
        SendMouseEvent(kMouseAbsolute | kMouseMove,
                       int32_t(int64_t(target[0]) * 65536 / screen.right),
                       int32_t(int64_t(target[1]) * 65536 / screen.bottom));
        int32_t x = -1, y = -1;
        ASSERT_TRUE(GetCursorPosition(&x, &y));
        EXPECT_NEAR(target[0], x, 1);
        EXPECT_NEAR(target[1], y, 1);
    }
}
