// The window finder on the sim's desktop: title match modes, text patterns,
// hidden windows and controls, enumeration order and the comparison limit.
#include <string>

#include "test_support.h"
#include "window/window_finder.h"

namespace {

using platform::Window;
using sim::AddChild;
using sim::AddWindow;

// Searches are steered through the fields of `interpreter`, so a match mode or hidden-text setting
// changed in a test holds for each later Find in it.
class WindowFinderTest : public ProgramTest {
  protected:
    // Searches with the given patterns; returns the window found or null.
    Window Find(const std::string& title, const std::string& text = "") {
        // Both patterns are written on every call, so leaving out `text` also clears the text of
        // an earlier search.
        CopyText(interpreter.TitlePattern, title.c_str());
        CopyText(interpreter.TextPattern, text.c_str());
        bool found = FindTargetWindow(interpreter);
        // The result is reported twice, and the two must agree: true goes with a WindowNotFound of
        // 0.
        EXPECT_EQ(found, interpreter.WindowNotFound == 0);
        // FoundWindow can hold a window after a miss too, so the returned flag decides, not the
        // field.
        return found ? interpreter.FoundWindow : nullptr;
    }
};

// Mode 1 matches from the start of the title and mode 2 anywhere in it, both by exact case. Under
// the other modes tried (0, 3, -7) a non-empty pattern finds nothing, while the empty one still
// matches.
TEST_F(WindowFinderTest, TitleMatchModes) {
    Window notepad = AddWindow("Notepad", "Untitled - Notepad");
    AddChild(notepad, "Edit", "");
    struct {
        int32_t mode;
        const char* pattern;
        bool found;
    } cases[] = {
        {1, "Untitled", true},
        {1, "untitled", false},
        {1, "Notepad", false},
        {1, "Untitled - Notepad!", false},
        {1, "Untitled - Notepad", true},
        {2, "Notepad", true},
        {2, "notepad", false},
        {2, "d - N", true},
        {0, "Untitled", false},
        {3, "Untitled", false},
        {0, "", true},
        {3, "", true},
        {-7, "", true},
    };
    for (const auto& c : cases) {
        interpreter.TitleMatchMode = c.mode;
        EXPECT_EQ(c.found ? notepad : nullptr, Find(c.pattern))
            << "mode " << c.mode << " pattern " << c.pattern;
    }
}

TEST_F(WindowFinderTest, TextPatternLooksInChildWindowsAtAnyDepth) {
    Window dialog = AddWindow("#32770", "Save As");
    Window group = AddChild(dialog, "Button", "Options");
    // ANSI sits two levels below the dialog, yet the search has to return the top-level window,
    // not the control that holds the text.
    AddChild(group, "Static", "Encoding: ANSI");
    EXPECT_EQ(dialog, Find("Save", "ANSI"));
    EXPECT_EQ(dialog, Find("Save", "Options"));
    EXPECT_EQ(nullptr, Find("Save", "ansi"));  // byte-exact
    EXPECT_EQ(nullptr, Find("Save", "UTF-8"));
}

TEST_F(WindowFinderTest, EmptyTextFindsAWindowWithoutChildren) {
    Window bare = AddWindow("Bare", "No controls");
    EXPECT_EQ(bare, Find("No controls"));
    // A non-empty text needs some child to hold it, so a matching title alone is not enough.
    EXPECT_EQ(nullptr, Find("No controls", "x"));
}

TEST_F(WindowFinderTest, HiddenWindowsAndControlsNeedDetectHiddenText) {
    Window hidden = AddWindow("App", "Secret", false);
    Window shown = AddWindow("App", "Public");
    AddChild(shown, "Static", "hidden text", false);
    EXPECT_EQ(nullptr, Find("Secret"));
    // The window itself is visible here; the miss comes from its hidden control alone.
    EXPECT_EQ(nullptr, Find("Public", "hidden"));
    interpreter.DetectHiddenText = true;
    EXPECT_EQ(hidden, Find("Secret"));
    EXPECT_EQ(shown, Find("Public", "hidden"));
}

TEST_F(WindowFinderTest, FirstInOrderWinsAndATextMissTriesTheNext) {
    Window older = AddWindow("App", "Report 1");
    AddChild(older, "Static", "draft");
    Window newer = AddWindow("App", "Report 2");  // in front of the older one
    AddChild(newer, "Static", "final");
    EXPECT_EQ(newer, Find("Report"));
    // Report 2 is tried first and its title fits, but its child says "final", so the search goes
    // on to the window behind it.
    EXPECT_EQ(older, Find("Report", "draft"));
    sim::SetForeground(older);
    EXPECT_EQ(older, Find("Report"));
}

TEST_F(WindowFinderTest, OnlyTheFirst16383CharactersTakePart) {
    std::string longTitle(20000, 'a');
    // Index 16383 is the 16384th character, so the part that is compared holds nothing but a's.
    longTitle[16383] = 'b';  // the first character past the limit
    Window w = AddWindow("Long", longTitle.c_str());
    EXPECT_EQ(w, Find(std::string(16383, 'a')));
    // This pattern equals the first 16384 characters of the real title; the miss shows that the
    // title is cut before its b.
    EXPECT_EQ(nullptr, Find(std::string(16383, 'a') + "b"));
    interpreter.TitleMatchMode = 2;
    EXPECT_EQ(nullptr, Find("b"));

    std::string longText(17000, 'x');
    // The needle starts at offset 17000, past the limit of 16383, while "xxx" lies well inside it.
    longText += "needle";
    AddChild(w, "Edit", longText.c_str());
    interpreter.TitleMatchMode = 1;
    EXPECT_EQ(nullptr, Find("a", "needle"));
    EXPECT_EQ(w, Find("a", "xxx"));
}

TEST_F(WindowFinderTest, TheProgramsOwnMainWindowIsPassedOver) {
    Window other = AddWindow("Other", "Compiled script viewer");
    programRecord.MainWindow =
        AddWindow("Parvel", "Compiled Parvel v2.64 Script.", true, sim::kOwnThread);
    // The program's window was added last and its title fits as well, yet the search must go past
    // it to the viewer.
    EXPECT_EQ(other, Find("Compiled"));
    EXPECT_EQ(nullptr, Find("Compiled Parvel"));
}

TEST_F(WindowFinderTest, FoundWindowIsTheLastCandidateExaminedAfterAMiss) {
    AddWindow("A", "one");
    AddWindow("B", "two", false);
    EXPECT_EQ(nullptr, Find("none"));
    // Set for every visible window examined: the taskbar is the last one.
    EXPECT_EQ(sim::Taskbar(), interpreter.FoundWindow);
}

TEST_F(WindowFinderTest, TakeWindowArgsReadsTitleAndOptionalText) {
    struct {
        const char* line;
        const char* title;
        const char* text;
        const char* rest;  // what follows for the command's own arguments
    } cases[] = {
        {"WinClose, Untitled", "Untitled", "", ""},
        {"WinClose, Untitled, some text", "Untitled", "some text", ""},
        {"WinMove, T, , 10, 20", "T", "", " 10, 20"},
        {"WinSetTitle, a\\, b, c, new, title", "a, b", "c", " new, title"},
    };
    for (const auto& c : cases) {
        // Stale text makes the first case meaningful: a line without a text argument must empty
        // the pattern, not leave it alone.
        CopyText(interpreter.TextPattern, "left over");
        char line[128];
        CopyText(line, c.line);
        int32_t pos = 0;
        char scratch[kScratchSize];
        // This moves `pos` past the command word, where TakeWindowArgs starts. It then takes two
        // arguments, so "WinMove, T, , 10, 20" leaves " 10, 20" with its leading blank, and an
        // escaped comma stays within the title.
        ArgSplitter(',', line, scratch, pos);  // the command word
        TakeWindowArgs(interpreter, line, scratch, pos);
        EXPECT_STREQ(c.title, interpreter.TitlePattern) << c.line;
        EXPECT_STREQ(c.text, interpreter.TextPattern) << c.line;
        EXPECT_STREQ(c.rest, line + pos) << c.line;
    }
}

}  // namespace
