// The window finder on real windows: top-level windows with child controls
// made the same way on both platforms (real ones under Wine, virtual ones on
// the sim), then enumerated and searched alike.
#include <string.h>

#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "host/host_window.h"
#include "interp/interpreter.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "window/window_finder.h"

using namespace platform;
using contract::NoteOrder;
using contract::Order;

namespace {

// Builds top-level windows with child controls and checks which of them
// interpreter.FindTargetWindow picks by title and child text. Top records its windows in made,
// which TearDown destroys. Find copies both patterns into the global interpreter and turns the
// result code into a window or nullptr. The match mode and the hidden-text switch live in that
// same interpreter, so SetUp restores the initial values before each test.
bool PlainHandler(Window, uint32_t, uintptr_t, intptr_t, intptr_t*) { return false; }

Window MakeTop(const char* title, bool visible) {
    // The class stays registered for the whole process, so later calls skip this; a failed attempt
    // leaves the flag false and is repeated at the next call.
    static bool registered = false;
    if (!registered) registered = RegisterWindowClass("ParvelFinderContract", PlainHandler);
    WindowParams spec = {"ParvelFinderContract",
                         title,
                         kStyleOverlappedWindow | (visible ? kStyleVisible : 0),
                         0,
                         10,
                         10,
                         300,
                         200,
                         nullptr,
                         0};
    return CreateWindowFrom(spec);
}

// The child is not recorded in made, because a window's children are destroyed along with it.
Window MakeChild(Window parent, const char* className, const char* text, bool visible) {
    WindowParams spec = {
        className, text, kStyleChild | (visible ? kStyleVisible : 0), 0, 0, 0, 100, 20, parent, 1};
    return CreateWindowFrom(spec);
}

class WindowContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        interpreter.SetInitialValues();
    }
    void TearDown() override {
        for (Window w : made)
            DestroyWindowNow(w);
    }
    Window Top(const char* title, bool visible) {
        Window w = MakeTop(title, visible);
        made.push_back(w);
        return w;
    }
    Window Find(const char* title, const char* text) {
        strcpy(interpreter.TitlePattern, title);
        strcpy(interpreter.TextPattern, text);
        return FindTargetWindow(interpreter) ? interpreter.FoundWindow : nullptr;
    }
    std::vector<Window> made;
};

TEST_F(WindowContract, NewerWindowsComeFirstInTheEnumeration) {
    Window older = Top("Parvel finder A", true);
    Window newer = Top("Parvel finder B", true);
    Order order = {older, newer, 0};
    EnumerateTopWindows(NoteOrder, &order);
    EXPECT_EQ(21, order.seen);
}

TEST_F(WindowContract, FinderMatchesTitlesAndChildTextsOfRealWindows) {
    Window report = Top("Parvel finder report - Draft", true);
    MakeChild(report, "static", "Total: 42", true);
    MakeChild(report, "button", "Hidden button", false);
    Window hidden = Top("Parvel finder hidden", false);
    MakeChild(hidden, "static", "inside hidden", true);

    EXPECT_EQ(report, Find("Parvel finder report", ""));
    // Part of a child's text is enough, but the next search shows that case counts: "total" does
    // not match "Total: 42".
    EXPECT_EQ(report, Find("Parvel finder report", "Total: 4"));
    EXPECT_EQ(nullptr, Find("Parvel finder report", "total"));
    EXPECT_EQ(nullptr, Find("Parvel finder report", "Hidden button"));
    EXPECT_EQ(nullptr, Find("Parvel finder hidden", ""));
    // Mode 2 accepts the pattern anywhere in the title, here in the middle of "Parvel finder
    // report - Draft"; case still counts.
    interpreter.TitleMatchMode = 2;
    EXPECT_EQ(report, Find("report - Dr", ""));
    EXPECT_EQ(nullptr, Find("Report - Dr", ""));

    // This one switch brings in both the hidden button of a visible window and, when a text is
    // given, a window that is itself hidden.
    interpreter.DetectHiddenText = true;
    EXPECT_EQ(report, Find("finder report", "Hidden button"));
    EXPECT_EQ(hidden, Find("finder hidden", "inside"));
}

TEST_F(WindowContract, ShowingAndRetitlingAreSeenByTheNextSearch) {
    Window w = Top("Parvel finder later", false);
    EXPECT_EQ(nullptr, Find("Parvel finder later", ""));
    ShowWindowAs(w, kShowShow);
    EXPECT_EQ(w, Find("Parvel finder later", ""));
    SetWindowTitle(w, "Parvel finder renamed");
    EXPECT_EQ(nullptr, Find("Parvel finder later", ""));
    EXPECT_EQ(w, Find("Parvel finder renamed", ""));
    DestroyWindowNow(w);
    // The window is already destroyed; clearing the list keeps TearDown from destroying the same
    // handle again.
    made.clear();
    EXPECT_EQ(nullptr, Find("Parvel finder renamed", ""));
}

}  // namespace
