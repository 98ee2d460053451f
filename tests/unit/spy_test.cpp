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
        spy::WindowLine line = spy::ShortestWindowLine(made[0], c.mode);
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
        spy::WindowLine line = spy::ShortestWindowLine(first, mode);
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
    spy::WindowLine line = spy::ShortestWindowLine(hidden, 1);
    EXPECT_TRUE(line.detectHidden);
    EXPECT_EQ("2", line.text);
    EXPECT_EQ(1, line.count);
    EXPECT_EQ(hidden, FoundByLine(line));
}

// The lines for titles the script's splitter would trim, look-alikes and
// the spy's own window: every line written finds the target, says truly
// how many windows it matches, and never is one that matches any window.
TEST_F(SpyTest, LinesForTitlesTheScriptReadsDifferently) {
    const char* kNone = nullptr;  // no line can name the window
    struct {
        std::vector<Desk> desk;  // the first window is the target
        const char* lasting;     // the lasting line, as written
        const char* start;       // the shortest, match mode 1
        const char* fragment;    // the shortest, match mode 2
        int32_t count;           // windows each line matches
    } cases[] = {
        // The splitter would take "Trail " for "Trail", the other window.
        {{{"Trail ", {"a"}}, {"Trail", {"b"}}},
         "WinWait, Trail, a",
         "WinWait, T, a",
         "WinWait, T, a",
         1},
        // No start of the title can be written: a text of its own decides.
        {{{"  Leading", {"x"}}, {"Other", {"y"}}},
         "WinWait, Leading",
         "WinWait, , x",
         "WinWait, L",
         1},
        {{{"   ", {"OK"}}, {"Setup", {"Next"}}},
         "WinWait, , OK",
         "WinWait, , O",
         "WinWait, , O",
         1},
        {{{"", {}}, {"Setup", {"Next"}}}, kNone, kNone, kNone, 0},
        {{{" \t ", {"", " "}}}, kNone, kNone, kNone, 0},
        // The shortest start is one letter; the lasting line is the title.
        {{{"Untitled - Notepad", {""}}, {"Unit converter", {"0"}}},
         "WinWait, Untitled - Notepad",
         "WinWait, Unt",
         "WinWait, l",
         1},
        // The spy's own window counts: a script run while it is open sees it.
        {{{"Print", {"OK"}}, {"Parvel Spy", {"&Freeze (Pause key)", "&Copy lines", ""}}},
         "WinWait, Print",
         "WinWait, Pr",
         "WinWait, i",
         1},
        // A look-alike holding every title and text of the target: the
        // lines say how many windows they match.
        {{{"Print", {"OK"}}, {"Print preview", {"OK"}}},
         "WinWait, Print",
         "WinWait, Print",
         "WinWait, Print",
         2},
        // A long title is cut at a word.
        {{{"Quarterly report for the northern region, draft number three, do not share", {}}},
         "WinWait, Quarterly report for the northern region\\, draft number",
         "WinWait, Q",
         "WinWait, Q",
         1},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        std::vector<Window> made;
        for (const Desk& d : c.desk) {
            made.push_back(AddWindow("Test", d.title));
            for (const char* t : d.texts)
                AddChild(made.back(), "Static", t);
        }
        std::string what = "\"" + std::string(c.desk[0].title) + "\"";
        spy::WindowLine lines[] = {spy::LastingWindowLine(made[0]),
                                   spy::ShortestWindowLine(made[0], 1),
                                   spy::ShortestWindowLine(made[0], 2)};
        const char* expected[] = {c.lasting, c.start, c.fragment};
        for (int i = 0; i < 3; ++i) {
            const spy::WindowLine& line = lines[i];
            std::string which = what + " line " + std::to_string(i);
            if (expected[i] == kNone) {
                EXPECT_FALSE(line.possible) << which;
                EXPECT_NE(std::string(""), line.why) << which;
                continue;
            }
            ASSERT_TRUE(line.possible) << which;
            EXPECT_EQ(expected[i], spy::WindowCommandLine("WinWait", line)) << which;
            EXPECT_FALSE(line.title.empty() && line.text.empty()) << which;
            EXPECT_EQ(c.count, line.count) << which;
            if (c.count == 1) {
                EXPECT_TRUE(line.picksTarget) << which;
                EXPECT_EQ(made[0], FoundByLine(line)) << which;
            }
        }
    }
}

TEST_F(SpyTest, AWindowThatIsGoneGetsNoLine) {
    Window gone = AddWindow("Test", "Closing");
    AddWindow("Test", "Other");
    sim::RemoveWindow(gone);
    for (const spy::WindowLine& line :
         {spy::LastingWindowLine(gone), spy::ShortestWindowLine(gone, 1),
          spy::ShortestWindowLine(gone, 2)}) {
        EXPECT_FALSE(line.possible);
        EXPECT_STREQ("the window is gone", line.why);
    }
}

TEST_F(SpyTest, CopyTakesOnlyLinesOfThisWindowAloneAndSettingsAreTurnedBack) {
    Window hidden = AddWindow("Test", "Setup", false);
    AddChild(hidden, "Static", "Step 2", false);
    Window shown = AddWindow("Test", "Setup");
    AddChild(shown, "Static", "Step 1");
    // The look-alike holds every text of the target: no line picks it alone.
    Window twin = AddWindow("Test", "Print");
    AddChild(twin, "Static", "OK");
    Window other = AddWindow("Test", "Print");
    AddChild(other, "Static", "OK");

    std::string lines = spy::FormatScriptLines(spy::ReportForWindow(hidden), false);
    EXPECT_NE(std::string::npos,
              lines.find("DetectHiddenText, On\r\nWinWait, Setup, Step 2\r\nWinActivate, Setup, "
                         "Step 2\r\nDetectHiddenText, Off\r\n"))
        << lines;
    EXPECT_NE(std::string::npos,
              lines.find("SetTitleMatchMode, 2\r\nWinWait, S, 2\r\nWinActivate, S, 2\r\n"
                         "SetTitleMatchMode, 1\r\nDetectHiddenText, Off\r\n"))
        << lines;

    spy::SpyReport r = spy::ReportForWindow(twin);
    std::string all = spy::FormatScriptLines(r, false);
    EXPECT_NE(std::string::npos, all.find("not this window alone")) << all;
    EXPECT_EQ("", spy::FormatScriptLines(r, true));
    // The lines stand before the list of controls.
    std::string report = spy::FormatReport(r);
    EXPECT_LT(report.find("WinWait, "), report.find("Texts, in the order")) << report;
}

TEST_F(SpyTest, ControlsReadAgainRenewTheLinesThatHoldATextOnly) {
    Window target = AddWindow("Test", "Report");
    Window label = AddChild(target, "Static", "north");
    Window other = AddWindow("Test", "Report");
    AddChild(other, "Static", "south");
    spy::SpyReport r = spy::ReportForWindow(target);
    EXPECT_EQ("north", r.lasting.text);
    sim::Info(label).title = "east";
    spy::RefreshControls(&r);
    EXPECT_EQ("east", r.controls[0].text);
    EXPECT_EQ("east", r.lasting.text);
    EXPECT_EQ(target, FoundByLine(r.lasting));

    // A title that decides alone keeps its lines; only the list changes.
    sim::Info(other).title = "Summary";
    r = spy::ReportForWindow(target);
    sim::Info(other).title = "Report";  // the counts are not watched here
    sim::Info(label).title = "west";
    spy::RefreshControls(&r);
    EXPECT_EQ("west", r.controls[0].text);
    EXPECT_EQ("Report", r.lasting.title);
    EXPECT_EQ("", r.lasting.text);
}

// The control under the mouse in every form of name, with counts by the
// control finder, and control lines that the runtime runs on it.
TEST_F(SpyTest, TheControlUnderTheMouseGetsItsNamesAndLinesThatReachIt) {
    Window app = AddWindow("OrderForm", "Order 17");
    sim::Info(app).rect = {100, 50, 500, 350};
    sim::Info(app).program = "orders.exe";
    Window first = sim::AddControl(app, "Button", "&Save", 7);
    sim::Info(first).rect = {10, 10, 90, 30};
    Window note = sim::AddControl(app, "Edit", "draft", 8);
    sim::Info(note).rect = {10, 40, 200, 140};
    Window twin = sim::AddControl(app, "Edit", "draft", 8);  // the same id and text
    sim::Info(twin).rect = {10, 150, 200, 250};
    // A look-alike of the same class in another program.
    Window other = AddWindow("OrderForm", "Order 18");
    sim::Info(other).program = "archive.exe";
    sim::Info(other).rect = {600, 400, 800, 600};

    spy::SpyReport r = spy::ReportForPoint(150, 100, nullptr);  // on the first field
    ASSERT_EQ(note, platform::ChildWindowAt(app, 150, 100));
    ASSERT_EQ(3u, r.controlNames.size());
    EXPECT_EQ("Edit1", r.controlNames[0].name);
    EXPECT_EQ(1, r.controlNames[0].matches);
    EXPECT_EQ("#8", r.controlNames[1].name);
    EXPECT_EQ(2, r.controlNames[1].matches);
    EXPECT_EQ("Edit:draft", r.controlNames[2].name);
    EXPECT_EQ(2, r.controlNames[2].matches);
    EXPECT_EQ("Edit1", r.lineName.name);  // a field is named by its place
    // By class, the look-alike matches too: the program is added.
    EXPECT_EQ("class:OrderForm program:orders.exe", r.byForms.title);
    EXPECT_EQ(1, r.byForms.count);
    std::string text = spy::FormatReport(r);
    for (const char* expected :
         {"  names: Edit1 (1 control), #8 (2 controls), Edit:draft (2 controls)\r\n",
          "\r\nSetTitleForms, On\r\nWinWait, class:OrderForm program:orders.exe\r\n",
          "\r\nControlSetText, Order 17, , Edit1, new text\r\n"}) {
        EXPECT_NE(std::string::npos, text.find(expected)) << expected << " in\n" << text;
    }
    RunLine("ControlSetText, Order 17, , Edit1, new text");
    EXPECT_EQ("new text", sim::Info(note).title);
    EXPECT_EQ("draft", sim::Info(twin).title);

    // A button is named by its class and text.
    r = spy::ReportForPoint(150, 70, nullptr);
    EXPECT_EQ("Button:&Save", r.lineName.name);
    EXPECT_EQ(1, r.lineName.matches);
    std::string lines = spy::FormatScriptLines(r, true);
    size_t at = lines.find("ControlClick, ");
    ASSERT_NE(std::string::npos, at) << lines;
    RunLine(lines.substr(at, lines.find("\r\n", at) - at));
    EXPECT_EQ(1, sim::Info(first).presses);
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
    // Over a group box, the field inside it.
    Window group = AddChild(app, "Button", "Margins");
    sim::Info(group).rect = {20, 20, 200, 120};
    Window field = AddChild(app, "Edit", "25");
    sim::Info(field).rect = {40, 40, 100, 64};
    spy::SpyReport onField = spy::ReportForPoint(150, 100, spyWindow);
    EXPECT_EQ("Edit", onField.control.className);
    EXPECT_EQ(field, platform::ChildWindowAt(app, 150, 100));
    // Where no window lies, the report says so.
    sim::RemoveWindow(spyWindow);
    EXPECT_EQ(nullptr, spy::ReportForPoint(1000, 10, nullptr).window);
}

TEST_F(SpyTest, AProgramWithHigherRightsIsNamedAndItsTextsAreUnreadable) {
    Window admin = AddWindow("#32770", "Installer");
    sim::Info(admin).higherRights = true;
    Window label = AddChild(admin, "Static", "Install for all users");
    spy::SpyReport r = spy::ReportForWindow(admin);
    EXPECT_TRUE(r.higherRights);
    ASSERT_EQ(1u, r.controls.size());
    EXPECT_EQ("", r.controls[0].text);
    std::string text = spy::FormatReport(r);
    EXPECT_NE(std::string::npos, text.find("higher rights")) << text;
    // A child window stands for its top-level window.
    EXPECT_EQ(admin, spy::ReportForWindow(label).window);
}

}  // namespace
