// The window spy on the sim's desktop: the shortest title start or
// fragment and child text that pick out one window, checked against the
// runtime's own finder reading the line the spy wrote, and the report for
// a point on the screen.
#include <string>
#include <vector>

#include "interp/variables.h"
#include "test_support.h"
#include "tools/parvel_spy/spy_report.h"
#include "window/window_finder.h"

namespace {

using platform::Window;
using sim::AddChild;
using sim::AddWindow;

class SpyTest : public ProgramTest {
  protected:
    // The window the runtime's finder takes for the WinWait line the spy
    // wrote, read by the script's own argument splitting.
    Window FoundByLine(const spy::WindowLine& line) {
        interpreter.TitleMatchMode = line.matchMode;
        interpreter.DetectHiddenText = line.detectHidden;
        std::string text = spy::WindowCommandLine("WinWait", line);
        CopyText(interpreter.LineText, text.c_str());
        int32_t pos = int32_t(text.find(',') + 1);
        static char scratch[kScratchSize];
        TakeWindowArgs(interpreter, interpreter.LineText, scratch, pos);
        return FindTargetWindow(interpreter) ? interpreter.FoundWindow : nullptr;
    }
};

struct Desk {
    const char* title;
    std::vector<const char*> texts;  // visible child texts
};

TEST_F(SpyTest, ShortestLinesPickOutTheTargetAlone) {
    struct {
        std::vector<Desk> desk;  // the first window is the target
        int32_t mode;
        const char* title;
        const char* text;
    } cases[] = {
        {{{"Untitled - Notepad", {""}}, {"Unit converter", {"0"}}}, 1, "Unt", ""},
        {{{"Untitled - Notepad", {""}}, {"Unit converter", {"0"}}}, 2, "l", ""},
        // Every start of the title matches the longer look-alike too.
        {{{"Invoice - Viewer", {"Customer: Miller", "Pay"}},
          {"Invoice - Viewer (2)", {"Customer: Meyer", "Pay"}}},
         1,
         "I",
         "i"},
        // The start "Invoice - Viewer " would lose its blank to trimming.
        {{{"Invoice - Viewer (2)", {"Customer: Meyer", "Pay"}},
          {"Invoice - Viewer", {"Customer: Miller", "Pay"}}},
         1,
         "Invoice - Viewer (",
         ""},
        {{{"Invoice - Viewer (2)", {"Customer: Meyer", "Pay"}},
          {"Invoice - Viewer", {"Customer: Miller", "Pay"}}},
         2,
         "(",
         ""},
        // Identical titles: the text decides; blanks never end a fragment.
        {{{"Report", {"total  due"}}, {"Report", {"total"}}}, 1, "R", "d"},
        {{{"Report", {"a b"}}, {"Report", {"a"}}}, 2, "R", "b"},
        // A lone window with an empty title: any text of its own.
        {{{"", {"OK"}}, {"Setup", {"Next"}}}, 1, "", "O"},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        std::vector<Window> made;
        for (const Desk& d : c.desk) {
            made.push_back(AddWindow("Test", d.title));
            for (const char* t : d.texts)
                AddChild(made.back(), "Static", t);
        }
        spy::WindowLine line = spy::ShortestWindowLine(made[0], c.mode, nullptr);
        std::string what = std::string(c.desk[0].title) + " mode " + std::to_string(c.mode);
        EXPECT_EQ(c.title, line.title) << what;
        EXPECT_EQ(c.text, line.text) << what;
        EXPECT_EQ(1, line.count) << what;
        EXPECT_TRUE(line.picksTarget) << what;
        EXPECT_EQ(made[0], FoundByLine(line)) << what;
    }
}

TEST_F(SpyTest, WithoutAnyDistinctTextTheLineSaysHowManyItMatches) {
    Window first = AddWindow("Test", "Report");
    AddChild(first, "Static", "same");
    // Its only distinct text is hidden, so the finder does not read it.
    AddChild(first, "Static", "hidden words", false);
    Window second = AddWindow("Test", "Report");
    AddChild(second, "Static", "same");
    for (int32_t mode : {1, 2}) {
        spy::WindowLine line = spy::ShortestWindowLine(first, mode, nullptr);
        EXPECT_EQ("Report", line.title);
        EXPECT_EQ("", line.text);
        EXPECT_EQ(2, line.count);
        // The newer window comes first in the enumeration.
        EXPECT_FALSE(line.picksTarget);
        EXPECT_EQ(second, FoundByLine(line));
    }
}

TEST_F(SpyTest, AHiddenWindowGetsALineWithHiddenTextDetected) {
    Window hidden = AddWindow("Test", "Setup", false);
    AddChild(hidden, "Static", "Step 2", false);
    Window shown = AddWindow("Test", "Setup");
    AddChild(shown, "Static", "Step 1");
    spy::WindowLine line = spy::ShortestWindowLine(hidden, 1, nullptr);
    EXPECT_TRUE(line.detectHidden);
    EXPECT_EQ("2", line.text);
    EXPECT_EQ(1, line.count);
    EXPECT_EQ(hidden, FoundByLine(line));
}

TEST_F(SpyTest, TheSkippedWindowTakesNoPart) {
    Window notepad = AddWindow("Notepad", "Untitled - Notepad");
    Window spyWindow = AddWindow("ParvelSpy", "Untitled - Notepad");  // shows the same title
    AddChild(spyWindow, "Edit", "Untitled - Notepad");
    spy::WindowLine line = spy::ShortestWindowLine(notepad, 1, spyWindow);
    EXPECT_EQ("U", line.title);
    EXPECT_EQ(1, line.count);
    EXPECT_EQ(2, spy::ShortestWindowLine(notepad, 1, nullptr).count);
}

TEST_F(SpyTest, LinesComeBackThroughTheScriptsArgumentRules) {
    struct {
        const char* text;
        bool usable;
    } cases[] = {
        {"plain", true},    {"a, b", true},         {"100%", true},
        {"%A_SEC%", true},  {"C:\\dir\\", true},    {"\\n not a break", true},
        {"", true},         {" lead", false},       {"trail ", false},
        {"tab\tin", false}, {"line\r\nend", false},
    };
    for (const auto& c : cases) {
        std::string written;
        ASSERT_EQ(c.usable, spy::ScriptArgument(c.text, &written)) << c.text;
        if (!c.usable) continue;
        // As a line of a script: expanded, then split into arguments.
        std::string line = "WinWait, " + written + ", x";
        CopyText(interpreter.LineText, line.c_str());
        ASSERT_TRUE(ExpandVariables(interpreter.LineText)) << c.text;
        static char out[kScratchSize];
        int32_t pos = 8;
        ArgSplitter(',', interpreter.LineText, out, kScratchSize, pos);
        EXPECT_EQ(std::string(c.text), out) << written;
    }
}

TEST_F(SpyTest, AReportForAPointNamesTheTopLevelWindowAndTheControlUnderIt) {
    Window app = AddWindow("MyApp", "Order 17");
    sim::Info(app).rect = {100, 50, 500, 350};
    sim::Info(app).program = "orders.exe";
    sim::Info(app).maximized = true;
    Window panel = AddChild(app, "Panel", "");
    sim::Info(panel).rect = {10, 40, 390, 290};
    Window button = AddChild(panel, "Button", "&Save");
    sim::Info(button).rect = {20, 200, 100, 230};
    AddChild(app, "Static", "draft", false);
    // The spy's own window lies over the point and is passed over.
    Window spyWindow = AddWindow("ParvelSpy", "Parvel Spy");
    sim::Info(spyWindow).rect = {0, 0, 1024, 768};

    spy::SpyReport r = spy::ReportForPoint(150, 300, spyWindow);  // on the button
    ASSERT_EQ(app, r.window);
    EXPECT_EQ("Order 17", r.title);
    EXPECT_EQ("MyApp", r.className);
    EXPECT_EQ("orders.exe", r.program);
    EXPECT_TRUE(r.maximized);
    EXPECT_EQ(50, r.windowX);
    EXPECT_EQ(250, r.windowY);
    ASSERT_TRUE(r.hasControl);
    EXPECT_EQ("Button", r.control.className);
    EXPECT_EQ("&Save", r.control.text);
    ASSERT_EQ(3u, r.controls.size());  // in the finder's order, hidden ones too
    EXPECT_EQ("Panel", r.controls[0].className);
    EXPECT_EQ("Button", r.controls[1].className);
    EXPECT_FALSE(r.controls[2].visible);

    std::string text = spy::FormatReport(r);
    for (const char* expected :
         {"Title: \"Order 17\"", "Class: MyApp", "Program: orders.exe",
          "State: visible, not minimised, maximised",
          "Under the mouse: Button \"&Save\" at 30, 240 in the window",
          "  hidden  Static \"draft\" at ", "\r\nWinWait, O\r\n", "\r\nLeftClick, 50, 250\r\n"}) {
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << " in\n" << text;
    }
    // Where no window lies, the report says so.
    sim::RemoveWindow(spyWindow);
    EXPECT_EQ(nullptr, spy::ReportForPoint(1000, 10, nullptr).window);
}

TEST_F(SpyTest, AProgramWithHigherRightsIsNamedAndItsTextsAreUnreadable) {
    Window admin = AddWindow("#32770", "Installer");
    sim::Info(admin).higherRights = true;
    Window label = AddChild(admin, "Static", "Install for all users");
    spy::SpyReport r = spy::ReportForWindow(admin, nullptr);
    EXPECT_TRUE(r.higherRights);
    ASSERT_EQ(1u, r.controls.size());
    EXPECT_EQ("", r.controls[0].text);
    std::string text = spy::FormatReport(r);
    EXPECT_NE(std::string::npos, text.find("higher rights")) << text;
    // A child window stands for its top-level window.
    EXPECT_EQ(admin, spy::ReportForWindow(label, nullptr).window);
}

}  // namespace
