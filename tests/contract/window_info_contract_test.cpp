// What the window spy reads about windows, on real windows under Wine and
// on the sim alike: the window and the control under a point, class
// names, the maximised state, the owning program, and the finder's count.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "interp/interpreter.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/own_windows.h"
#include "platform/window_info.h"
#include "window/window_finder.h"
#include "window/window_match.h"

using namespace platform;

namespace {

// Places windows at known coordinates and checks what the platform calls report about them: hits
// under a point, class names, the maximised state and the owning program. Top records its windows
// in made for TearDown, while Child leaves its controls to go with their parent. The last test
// holds CountMatchingWindows, which takes its conditions in a WindowQuery, against the finder,
// which reads them from the global interpreter that SetUp resets.
bool PlainHandler(Window, uint32_t, uintptr_t, intptr_t, intptr_t*) { return false; }

class WindowInfoContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        interpreter.SetInitialValues();
        static bool registered = false;
        if (!registered) registered = RegisterWindowClass("ParvelInfoContract", PlainHandler);
    }
    void TearDown() override {
        for (Window w : made)
            DestroyWindowNow(w);
    }
    Window Top(const char* title, int32_t x, int32_t y) {
        WindowParams spec = {"ParvelInfoContract",
                             title,
                             kStyleOverlappedWindow | kStyleVisible,
                             0,
                             x,
                             y,
                             300,
                             200,
                             nullptr,
                             0};
        made.push_back(CreateWindowFrom(spec));
        return made.back();
    }
    Window Child(Window parent, const char* className, const char* text, int32_t x, int32_t y,
                 int32_t width = 80, int32_t height = 30) {
        WindowParams spec = {className, text, kStyleChild | kStyleVisible, 0, x, y, width, height,
                             parent,    1};
        return CreateWindowFrom(spec);
    }
    std::vector<Window> made;
};

// Returns a std::string so that EXPECT_EQ compares the characters and not two pointers.
std::string ClassOf(Window w) {
    char name[256];
    GetWindowClassName(w, name, sizeof name);
    return name;
}

TEST_F(WindowInfoContract, ThePointFindsTheFrontWindowAndTheControlUnderIt) {
    Window back = Top("Parvel info back", 100, 100);
    Window front = Top("Parvel info front", 150, 150);
    // The windows overlap from (150, 150) to (400, 300), so the stacking order decides which one a
    // point there hits.
    BringWindowToFront(front);
    Window button = Child(front, "Button", "Press", 10, 10);
    Rect r;
    ASSERT_TRUE(GetWindowRectangle(button, &r));
    Rect outer;
    ASSERT_TRUE(GetWindowRectangle(front, &outer));
    // A child's rectangle is in screen coordinates, inside its window's.
    EXPECT_GE(r.left, outer.left + 10);
    EXPECT_LE(r.right, outer.right);
    // The button's centre, near (200, 175) plus the width of the frame and title bar, lies over
    // both windows. That lets the same point find front, and back once front is passed over.
    int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;

    EXPECT_EQ(front, TopWindowAt(x, y, nullptr));  // the window, never its control
    EXPECT_EQ(button, ChildWindowAt(front, x, y));
    EXPECT_EQ(front, TopLevelWindowOf(button));
    EXPECT_EQ(back, TopWindowAt(x, y, front));  // passing over a window
    // This point is inside back but left of and above front, which starts at 150.
    EXPECT_EQ(back, TopWindowAt(120, 120, nullptr));
    // Near the bottom right corner there is only the window itself, so the answer is nullptr and
    // not front.
    EXPECT_EQ(nullptr, ChildWindowAt(front, outer.right - 5, outer.bottom - 5));
}

TEST_F(WindowInfoContract, TheControlUnderAPointIsTheSmallestOneThere) {
    Window w = Top("Parvel info frames", 120, 120);
    // A group box made first lies on top of the field made after it
    // inside it, as in notepad's Page Setup.
    const uint32_t kGroupBox = 7;  // the button style of a group box
    WindowParams box = {
        "Button", "Margins", kStyleChild | kStyleVisible | kGroupBox, 0, 10, 10, 200, 120, w, 2};
    Window frame = CreateWindowFrom(box);
    Window field = Child(w, "Edit", "25", 40, 50, 60, 24);
    Window hidden = Child(w, "Static", "tip", 45, 55, 10, 10);
    ShowWindowAs(hidden, kShowHide);
    Rect f, inner;
    ASSERT_TRUE(GetWindowRectangle(frame, &f));
    ASSERT_TRUE(GetWindowRectangle(field, &inner));
    // The hidden control there is passed over.
    EXPECT_EQ(field, ChildWindowAt(w, inner.left + 6, inner.top + 6));
    EXPECT_EQ(frame, ChildWindowAt(w, f.left + 4, f.top + 4));
}

TEST_F(WindowInfoContract, ClassNamesStatesAndTheOwningProgram) {
    Window w = Top("Parvel info states", 60, 60);
    Window edit = Child(w, "Edit", "text", 0, 0);
    EXPECT_EQ("ParvelInfoContract", ClassOf(w));
    EXPECT_EQ("Edit", ClassOf(edit));
    char shortName[4];
    // Four bytes leave room for three characters and the terminator, and the result is the cut
    // length.
    EXPECT_EQ(3, GetWindowClassName(w, shortName, sizeof shortName));
    EXPECT_STREQ("Par", shortName);

    EXPECT_FALSE(IsWindowMaximized(w));
    ShowWindowAs(w, kShowMaximized);
    EXPECT_TRUE(IsWindowMaximized(w));
    ShowWindowAs(w, kShowRestore);
    EXPECT_FALSE(IsWindowMaximized(w));

    // The program's own windows: its own file name, and no higher rights.
    char path[1024], name[256];
    GetProgramPath(path, sizeof path);
    // Moves past each separator in turn and so ends at the last path component; a path without
    // separators stays whole. Both kinds of slash count, as the test runs on either platform.
    const char* file = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') file = c + 1;
    }
    GetWindowProgramName(w, name, sizeof name);
    EXPECT_STRCASEEQ(file, name);
    EXPECT_FALSE(WindowHasHigherRights(w));
}

TEST_F(WindowInfoContract, TheCountAgreesWithTheFinder) {
    Window first = Top("Parvel info twin", 80, 80);
    Child(first, "Static", "left twin", 0, 0);
    Window second = Top("Parvel info twin", 90, 90);
    Child(second, "Static", "right twin", 0, 0);
    WindowQuery both = {"Parvel info tw", "", 1, false, nullptr};
    Window found = nullptr;
    EXPECT_EQ(2, CountMatchingWindows(both, &found));
    strcpy(interpreter.TitlePattern, "Parvel info tw");
    interpreter.TextPattern[0] = '\0';
    ASSERT_TRUE(FindTargetWindow(interpreter));
    EXPECT_EQ(interpreter.FoundWindow, found);

    WindowQuery one = {"Parvel info tw", "left", 1, false, nullptr};
    EXPECT_EQ(1, CountMatchingWindows(one, &found));
    EXPECT_EQ(first, found);
    WindowQuery skipped = {"info twin", "", 2, false, first};
    EXPECT_EQ(1, CountMatchingWindows(skipped, &found));
    EXPECT_EQ(second, found);
}

}  // namespace
