// The mouse commands on the sim: coordinates relative to the foreground
// window's outer rectangle, absolute events each followed by 50 ms, the
// cursor read back relative to the same corner, and input blocking.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/mouse.h"
#include "test_support.h"

namespace {

using platform::kMouseAbsolute;

// Each expected event carries the absolute bit, the button events too, because they repeat the
// position of the move before them.
constexpr uint32_t kMove = kMouseAbsolute | platform::kMouseMove;
constexpr uint32_t kLeftDown = kMouseAbsolute | platform::kMouseLeftDown;
constexpr uint32_t kLeftUp = kMouseAbsolute | platform::kMouseLeftUp;
constexpr uint32_t kRightDown = kMouseAbsolute | platform::kMouseRightDown;
constexpr uint32_t kRightUp = kMouseAbsolute | platform::kMouseRightUp;

// The part of a sim event that the tests compare. The time is included, so a missing or doubled
// pause fails a test just as a wrong position does.
struct Event {
    uint32_t flags;
    int32_t x, y;
    uint64_t time;
    bool operator==(const Event& o) const {
        return flags == o.flags && x == o.x && y == o.y && time == o.time;
    }
};

// Lets gtest print an event readably when a comparison fails. The flags are in hex; std::dec must
// follow, or the stream would print the coordinates and the time in hex as well.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{0x" << std::hex << e.flags << std::dec << ", " << e.x << ", " << e.y
               << ", t=" << e.time << "}";
}

class MouseTest : public ProgramTest {
  protected:
    // The window's corner at (100, 50) makes the window point (10, 20) the screen point (110, 70).
    // NextInterval gets a known value so that tests can see that the commands' own 50 ms waits
    // leave it alone.
    void SetUp() override {
        ProgramTest::SetUp();
        window_ = sim::AddWindow("Notepad", "Untitled - Notepad");
        sim::Info(window_).rect = {100, 50, 600, 450};
        sim::SetForeground(window_);
        interpreter.NextInterval = 20;  // as at the start of a tick
    }
    std::vector<Event> Events() {
        std::vector<Event> events;
        for (const sim::MouseEvent& e : sim::MouseEvents())
            events.push_back({e.flags, e.x, e.y, e.time});
        return events;
    }
    std::string Var(const char* name) { return VariableValue(name); }
    platform::Window window_ = nullptr;
};

// x and y of a window point as absolute units on the 1024 x 768 screen.
int32_t AbsX(int64_t pixel) { return int32_t((pixel * 65536 + 1023) / 1024); }
int32_t AbsY(int64_t pixel) { return int32_t((pixel * 65536 + 767) / 768); }

TEST_F(MouseTest, MouseMoveGoesRelativeToTheWindowsOuterCorner) {
    struct {
        const char* line;
        int32_t x, y;            // the absolute position sent
        int32_t pixelX, pixelY;  // where the cursor lands
    } cases[] = {
        // Rounded up, so that the truncating way back gives the same
        // pixel on a height that 65536 is no multiple of (70 -> 5974 -> 70).
        {"MouseMove, 10, 20", 7040, 5974, 110, 70},
        {"MouseMove, 0, 0", 6400, 4267, 100, 50},
        {"MouseMove, abc, 12", 6400, 5291, 100, 62},
        {"MouseMove, 0, 10", 6400, 5120, 100, 60},
        {"MouseMove, -100, -50", 0, 0, 0, 0},
        {"MouseMove, 923, 717", 65472, 65451, 1023, 767},
    };
    for (const auto& c : cases) {
        sim::Reset();
        SetUp();
        RunLine(c.line);
        EXPECT_EQ((std::vector<Event>{{kMove, c.x, c.y, 0}}), Events()) << c.line;
        EXPECT_EQ(c.pixelX, sim::CursorX()) << c.line;
        EXPECT_EQ(c.pixelY, sim::CursorY()) << c.line;
        EXPECT_EQ(50u, sim::Now()) << c.line;
        EXPECT_EQ(20, interpreter.NextInterval) << c.line;
    }
}

TEST_F(MouseTest, FarOffScreenPointsStayOnTheirSide) {
    // 40000 + 100 pixels would wrap to a negative position in 32 bits.
    RunLine("MouseMove, 40000, -40000");
    ASSERT_EQ(1u, Events().size());
    EXPECT_EQ(AbsX(40100), Events()[0].x);
    EXPECT_EQ(AbsY(-39950), Events()[0].y);
    // The event keeps the far position, while the sim's cursor stops at the edge of the screen:
    // column 1023 on the right and row 0 at the top.
    EXPECT_EQ(1023, sim::CursorX());
    EXPECT_EQ(0, sim::CursorY());
    RunLine("MouseMove, 2147483647, -2147483648");
    // These positions do not fit in 32 bits after the conversion, so they are held at the nearest
    // limit instead of wrapping to the other side.
    EXPECT_EQ(INT32_MAX, Events()[1].x);
    EXPECT_EQ(INT32_MIN, Events()[1].y);
}

TEST_F(MouseTest, ClicksMoveThenPressAndReleaseTheButton) {
    RunLine("LeftClick, 10, 20");
    RunLine("RightClick, 10, 20");
    EXPECT_EQ((std::vector<Event>{
                  {kMove, 7040, 5974, 0},
                  {kLeftDown, 7040, 5974, 50},
                  {kLeftUp, 7040, 5974, 100},
                  {kMove, 7040, 5974, 150},
                  {kRightDown, 7040, 5974, 200},
                  {kRightUp, 7040, 5974, 250},
              }),
              Events());
    EXPECT_EQ(300u, sim::Now());  // 150 ms a click
    EXPECT_EQ(20, interpreter.NextInterval);
}

TEST_F(MouseTest, DragsPressAtTheFirstPointAndReleaseAtTheSecond) {
    RunLine("LeftClickDrag, 10, 20, 0, 0");
    RunLine("RightClickDrag, 0, 0, 10, 20");
    int32_t x0 = AbsX(100), y0 = AbsY(50);
    EXPECT_EQ((std::vector<Event>{
                  {kMove, 7040, 5974, 0},
                  {kLeftDown, 7040, 5974, 50},
                  {kMove, x0, y0, 100},
                  {kLeftUp, x0, y0, 150},
                  {kMove, x0, y0, 200},
                  {kRightDown, x0, y0, 250},
                  {kMove, 7040, 5974, 300},
                  {kRightUp, 7040, 5974, 350},
              }),
              Events());
    EXPECT_EQ(400u, sim::Now());  // 200 ms a drag
    EXPECT_EQ(110, sim::CursorX());
}

TEST_F(MouseTest, WithoutAForegroundWindowCoordinatesAreScreenPixels) {
    sim::RemoveWindow(window_);
    ASSERT_EQ(nullptr, platform::GetForegroundWin());
    RunLine("MouseMove, 512, 384");
    ASSERT_EQ(1u, Events().size());
    // With no window the corner counts as (0, 0). The middle of the screen is then half of 65536
    // on both axes: 512 * 65536 / 1024 and 384 * 65536 / 768.
    EXPECT_EQ(32768, Events()[0].x);
    EXPECT_EQ(32768, Events()[0].y);
    sim::SetCursor(30, 40);
    RunLine("MouseGetPos, x, y");
    EXPECT_EQ("30", Var("x"));
    EXPECT_EQ("40", Var("y"));
}

TEST_F(MouseTest, MouseGetPosIsRelativeToTheWindow) {
    struct {
        int32_t cursorX, cursorY;
        const char* x;
        const char* y;
    } cases[] = {
        {110, 70, "10", "20"},
        {100, 50, "0", "0"},
        {5, 0, "-95", "-50"},
        {1023, 767, "923", "717"},
    };
    // A cursor left of the window or above it gives negative values, such as 5 - 100 = -95.
    // Reading the cursor must neither send an event nor take time, which is checked after the
    // loop.
    for (const auto& c : cases) {
        sim::SetCursor(c.cursorX, c.cursorY);
        RunLine("MouseGetPos, x, y");
        EXPECT_EQ(c.x, Var("x"));
        EXPECT_EQ(c.y, Var("y"));
    }
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(0u, sim::Now());
}

// Every row and every column of screens whose sizes 65536 is no multiple
// of: MouseMove lands on the pixel it names, and MouseGetPos reads it back.
TEST_F(MouseTest, MouseGetPosAfterAMoveReadsTheSamePoint) {
    const struct {
        int32_t width, height;
    } screens[] = {{1024, 768}, {1000, 700}, {1366, 768}, {1920, 1080}};
    for (const auto& screen : screens) {
        sim::Info(platform::GetDesktopWin()).rect = {0, 0, screen.width, screen.height};
        int32_t misses = 0;
        for (int32_t i = 0; i < std::max(screen.width, screen.height); ++i) {
            const int32_t x = i % screen.width - 100;  // relative to the window at 100, 50
            const int32_t y = i % screen.height - 50;
            RunLine("MouseMove, " + std::to_string(x) + ", " + std::to_string(y));
            RunLine("MouseGetPos, x, y");
            if (Var("x") != std::to_string(x) || Var("y") != std::to_string(y)) ++misses;
            if (sim::CursorX() != x + 100 || sim::CursorY() != y + 50) ++misses;
        }
        EXPECT_EQ(0, misses) << screen.width << " x " << screen.height;
    }
}

TEST_F(MouseTest, EachConversionReadsTheForegroundWindowAnew) {
    // The window moves while the drag's first point is converted: the
    // second conversion sees the new place.
    platform::Window other = sim::AddWindow("Other", "Other");
    sim::Info(other).rect = {0, 0, 300, 300};
    RunLine("LeftClickDrag, 0, 0, 0, 0");
    sim::SetForeground(other);
    RunLine("MouseMove, 0, 0");
    // The drag makes events 0 to 3 and the later move is event 4. The same window point (0, 0)
    // gives 100 * 64 = 6400 under the first window and 0 under the other, whose corner is the
    // screen's.
    ASSERT_EQ(5u, Events().size());
    EXPECT_EQ(6400, Events()[0].x);
    EXPECT_EQ(0, Events()[4].x);
    EXPECT_EQ(0, Events()[4].y);
}

TEST_F(MouseTest, MouseGetPosIntoTheClipboard) {
    sim::SetCursor(150, 60);
    RunLine("MouseGetPos, clipboard, y");
    std::string text;
    ASSERT_TRUE(sim::ClipboardText(&text));
    EXPECT_EQ("50", text);
    EXPECT_EQ("10", Var("y"));
    // The name clipboard sends the value to the system clipboard, and no ordinary variable of that
    // name keeps a copy.
    EXPECT_EQ("", Var("clipboard"));
}

TEST_F(MouseTest, BlockInputTakesOnInAnyCase) {
    for (const char* line : {"BlockInput, on", "BlockInput, ON", "BlockInput, Off", "BlockInput, 1",
                             "BlockInput, yes", "BlockInput,  On "}) {
        RunLine(line);
    }
    // Spaces around the word are dropped and case is ignored. Any other word, "1" and "yes"
    // included, unblocks the input.
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false, true}), sim::InputBlocks());
    EXPECT_EQ(0u, sim::Now());
}

TEST_F(MouseTest, BlockInputDoesNothingWhereTheSystemLacksIt) {
    sim::SetBlockInputMissing(true);
    RunLine("BlockInput, On");
    EXPECT_TRUE(sim::InputBlocks().empty());
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(MouseTest, ParameterCountsAreChecked) {
    for (const char* line : {"MouseMove, 1", "LeftClickDrag, 1, 2, 3", "MouseGetPos, x"}) {
        // The reset comes before each line, so the error read below belongs to that line and not
        // to the one before.
        sim::Reset();
        RunLine(line);
        EXPECT_EQ("The number of parameters is incorrect.", LastError()) << line;
    }
    EXPECT_TRUE(Events().empty());
}

}  // namespace
