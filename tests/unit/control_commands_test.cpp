// The control commands and the window getters on the sim: the control-name
// forms, ERRORLEVEL 0 / 1 / 2, the time limit on a window that stopped
// answering, and what each command reads or changes.
#include "lang/control_names.h"
#include "platform/controls.h"
#include "platform/sim/faults.h"
#include "platform/window_info.h"
#include "script_runner.h"
#include "window/control_finder.h"
#include "window/window_finder.h"

namespace {

using platform::Window;

// Builds an editor window with six controls and a second window that keeps the foreground. The
// tests run script lines against it, then compare script variables, ERRORLEVEL and what the sim
// recorded for a control. The names used in the scripts, such as Edit2 or Button1, depend on the
// order in which SetUp adds the controls.
class ControlCommandsTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        editor_ = sim::AddWindow("EditorWindow", "Report - Editor");
        // The rectangle holds left, top, right and bottom, so the window is 500 - 100 = 400 wide
        // and 350 - 50 = 300 high, the size WinGetPos has to report.
        sim::Info(editor_).rect = {100, 50, 500, 350};
        sim::Info(editor_).program = "editor.exe";
        // The hidden edit has to be added before the visible one: it takes the name Edit1 and
        // makes edit_ Edit2, the name most scripts here use.
        hidden_ = sim::AddControl(editor_, "Edit", "hidden field", 1001);
        sim::Info(hidden_).visible = false;
        edit_ = sim::AddControl(editor_, "Edit", "first line", 1002);
        sim::Info(edit_).rect = {20, 40, 220, 140};
        save_ = sim::AddControl(editor_, "Button", "&Save", 1);
        wrap_ = sim::AddControl(editor_, "Button", "Wrap lines", 2);
        sim::Info(wrap_).style = 3;  // an auto check box
        list_ = sim::AddControl(editor_, "ComboBox", "Arial", 1003);
        sim::Info(list_).items = {"Arial", "Courier", "12"};
        // Position 0 is "Arial", the same text the combo box was given as its title.
        sim::Info(list_).selected = 0;
        view_ = sim::AddControl(editor_, "SysListView32", "", 1004);
        other_ = sim::AddWindow("Other", "Other window");
        // The editor is deliberately not the foreground window, so a test can show that a command
        // activated nothing by finding other_ still in front.
        sim::SetForeground(other_);
    }
    std::string Level() { return Var("ERRORLEVEL"); }
    Window editor_, hidden_, edit_, save_, wrap_, list_, view_, other_;
};

// Checks the name forms both ways: a written name has to lead to the right control, and the name
// made for a control has to lead back to it.
TEST_F(ControlCommandsTest, EachFormNamesItsControl) {
    struct {
        const char* name;
        Window expected;
    } cases[] = {
        {"Edit1", hidden_},  // hidden controls are counted too
        {"Edit2", edit_},          {"Button2", wrap_},
        {"#1002", edit_},          {"Button:Wrap lines", wrap_},
        {"Button:Save", save_},   // the Alt-key mark left out
        {"Button:&Save", save_},  // or written
        {"SysListView321", view_}, {"ComboBox1", list_},
    };
    for (const auto& c : cases) {
        ControlSearch search = FindControl(editor_, ParseControlName(c.name), 2000);
        EXPECT_EQ(platform::Reply::Done, search.reply) << c.name;
        EXPECT_EQ(c.expected, search.control) << c.name;
    }
    // Edit3 is one past the two edits, Edit0 and Edit01 show that counting starts at 1 with no
    // leading zero, and "Button:save" differs from the real text only in case. The rest lack a
    // number, an id or a class, or name a class the window has no control of.
    for (const char* none : {"Edit3", "Edit0", "Edit01", "#9", "Button:save", "Static1", "Edit", "",
                             "#", "#x", ":text"}) {
        ControlSearch search = FindControl(editor_, ParseControlName(none), 2000);
        EXPECT_EQ(platform::Reply::Gone, search.reply) << none;
        EXPECT_EQ(nullptr, search.control) << none;
    }
    // The spy's side: a control's own name finds it again.
    char name[64];
    for (Window w : {hidden_, edit_, save_, wrap_, list_, view_}) {
        // An assertion, because the buffer is reused by each pass and without a new name the
        // search below would run on the old one.
        ASSERT_GT(ControlInstanceName(editor_, w, name, sizeof name), 0);
        EXPECT_EQ(w, FindControl(editor_, ParseControlName(name), 2000).control) << name;
    }
    // other_ is a window of its own and not a control of the editor, so it gets no name and a
    // length of 0.
    EXPECT_EQ(0, ControlInstanceName(editor_, other_, name, sizeof name));
    // One match for the text and one for the id make 2. "#1" has to match the whole id: the ids
    // 1001 to 1004 begin with the same digit and must not count.
    EXPECT_EQ(2, FindControl(editor_, ParseControlName("Button:Wrap lines"), 2000, true).matches +
                     FindControl(editor_, ParseControlName("#1"), 2000, true).matches);
}

// A name of no form, and window forms that find no window, run as names
// that match nothing: ERRORLEVEL 1 and no error box, so the checker warns
// (an error there would be a false one, which the run holds it to).
TEST_F(ControlCommandsTest, NamesOfNoFormGive1WithoutAnErrorBox) {
    // The first three lines name a window that exists and a control in no valid form; the last
    // three have a faulty window form: the class given twice, an id with a letter in it, an empty
    // class.
    const char* const lines[] = {
        "ControlGetText, t, Report, , Edit",
        "ControlFocus, Report, , #x",
        "ControlClick, Report, , :Save",
        "WinGetClass, c, class:EditorWindow class:Other",
        "WinGetClass, c, id:12x",
        "ControlGetText, t, class:, , Edit2",
    };
    // One run: each line, then its ERRORLEVEL into a variable of its own.
    std::string script = "SetTitleForms, On\n";
    for (size_t i = 0; i < std::size(lines); ++i)
        script +=
            std::string(lines[i]) + "\nSetEnv, level" + std::to_string(i) + ", %ERRORLEVEL%\n";
    Run(script);
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ("1", Var(("level" + std::to_string(i)).c_str())) << lines[i];
}

TEST_F(ControlCommandsTest, TextIsReadAndReplacedWithoutActivating) {
    RunLine("ControlGetText, t, Report, , Edit2");
    EXPECT_EQ("first line", Var("t"));
    EXPECT_EQ("0", Level());
    // The text is the last parameter, so its comma belongs to it and does not start another one.
    RunLine("ControlSetText, Report, , #1002, new, text");
    EXPECT_EQ("new, text", sim::Info(edit_).title);
    EXPECT_EQ("0", Level());
    // t still holds "first line" here, so the empty value expected next shows that a failed read
    // clears the variable.
    RunLine("ControlGetText, t, Report, , Edit9");
    EXPECT_EQ("", Var("t"));
    EXPECT_EQ("1", Level());
    RunLine("ControlGetText, t, No such window, , Edit1");
    EXPECT_EQ("1", Level());
    EXPECT_EQ(other_, platform::GetForegroundWin());
}

// The commands reach the silent window by class and number, by control text and as a whole, and
// all of them have to give up with 2 instead of 1, which stands for something not found.
TEST_F(ControlCommandsTest, AWindowThatStopsAnsweringGives2WithinTheLimit) {
    sim::StopAnswering(editor_);
    for (const char* line :
         {"ControlGetText, t, Report, , Edit2", "ControlSetText, Report, , Edit2, x",
          "ControlClick, Report, , Button1", "ControlCheck, Report, , Button2, On",
          "ControlChoose, Report, , ComboBox1, Courier", "ControlGetList, t, Report, , ComboBox1",
          "WinGetText, t, Report", "ControlGetText, t, Report, , Button:Wrap lines",
          "ControlFocus, Report, , Edit2"}) {
        // Time is taken from the sim's clock, separately for each line, so the limit holds for one
        // command and not for the whole list.
        uint64_t before = sim::Now();
        RunLine(line);
        EXPECT_EQ("2", Level()) << line;
        EXPECT_LE(sim::Now() - before, 2000u) << line;
        // Some time has to pass, so that the 2 comes from waiting for an answer and not from a
        // refusal at the start.
        EXPECT_GT(sim::Now() - before, 0u) << line;
    }
    // The ControlSetText line that gave 2 must not have changed the text.
    EXPECT_EQ("first line", sim::Info(edit_).title);
}

TEST_F(ControlCommandsTest, ClickPressesButtonsAndPostsClicksToOtherControls) {
    bool pressed = false;
    // The callback writes to a local variable by reference, so it may only run while this test's
    // body does.
    sim::Info(save_).onPress = [&] { pressed = true; };
    RunLine("ControlClick, Report, , Button:Save");
    EXPECT_TRUE(pressed);
    EXPECT_EQ("0", Level());
    RunLine("ControlClick, Report, , Edit2, Right, 2");
    EXPECT_EQ(2, sim::Info(edit_).clicks);
    // A button is worked by a press, which the sim counts apart from posted clicks; the two clicks
    // on the edit must not show up here either.
    EXPECT_EQ(0, sim::Info(save_).clicks);
    sim::Info(save_).enabled = false;
    // The mouse button is left blank and the count is 3, so presses would rise from 1 to 4 if the
    // disabled button accepted them.
    RunLine("ControlClick, Report, , Button1, , 3");
    EXPECT_EQ(1, sim::Info(save_).presses);  // a greyed button takes none
    EXPECT_EQ(other_, platform::GetForegroundWin());
}

TEST_F(ControlCommandsTest, SendTypesIntoAnInactiveWindowsControl) {
    sim::Info(edit_).title = "";
    // Traced through: "ab", then + makes the c a capital, a space, a d that {BS} removes again, x,
    // a line break for {Enter}, "EF" while Shift is held, g after its release, and character 65,
    // which is A.
    RunLine(
        "ControlSend, Report, , Edit2, ab+c{Space}d{BS}x{Enter}{SHIFTDOWN}ef{SHIFTUP}g{ASC 65}");
    EXPECT_EQ("abC x\r\nEFgA", sim::Info(edit_).title);
    EXPECT_EQ("0", Level());
    EXPECT_EQ(other_, platform::GetForegroundWin());
    // Keys with Ctrl or Alt cannot be posted: they are left out.
    sim::Info(edit_).title = "";
    // ^ and ! each apply to the one key after them, so a and b are dropped and c is typed.
    RunLine("ControlSend, Report, , Edit2, ^a!bc");
    EXPECT_EQ("c", sim::Info(edit_).title);
    // So are the keys while a held Ctrl, Alt or Windows key is down.
    const struct {
        const char* keys;
        const char* typed;
    } held[] = {
        {"a{CTRLDOWN}s{CTRLUP}b", "ab"},
        {"{ALTDOWN}f{Enter}{ALTUP}x", "x"},
        {"{LWINDOWN}r{LWINUP}{RWINDOWN}e{RWINUP}y", "y"},
        {"{CTRLDOWN}{ALTDOWN}d{CTRLUP}e{ALTUP}f", "f"},
        {"{CTRLDOWN}{ASC 65}{CTRLUP}B", "B"},
    };
    // With both Ctrl and Alt down, releasing Ctrl is not enough: d and e are dropped and only f,
    // after {ALTUP}, arrives. {Enter} and {ASC 65} are held back in the same way as letters. The
    // text is emptied before each row so that only that row's keys are compared.
    for (const auto& c : held) {
        sim::Info(edit_).title = "";
        RunLine(std::string("ControlSend, Report, , Edit2, ") + c.keys);
        EXPECT_EQ(c.typed, sim::Info(edit_).title) << c.keys;
    }
    RunLine("ControlSend, Report, , Edit7, abc");
    EXPECT_EQ("1", Level());
}

TEST_F(ControlCommandsTest, CheckSetsTheStateByPressing) {
    RunLine("ControlCheck, Report, , Button2, On");
    EXPECT_EQ(1, sim::Info(wrap_).checkState);
    EXPECT_EQ("0", Level());
    RunLine("ControlCheck, Report, , Button2, On");  // already: not pressed again
    // One press for two On commands: the state is compared first, since a second press would have
    // cleared the box again.
    EXPECT_EQ(1, sim::Info(wrap_).presses);
    RunLine("ControlCheck, Report, , Button2, Off");
    EXPECT_EQ(0, sim::Info(wrap_).checkState);
    // A radio button cannot be cleared by a press; an edit is no button.
    Window radio = sim::AddControl(editor_, "Button", "Left", 5);
    sim::Info(radio).style = 9;
    RunLine("ControlCheck, Report, , Button:Left, On");
    EXPECT_EQ(1, sim::Info(radio).checkState);
    // The radio button is checked by now, so Off would need a change that a press cannot make, and
    // the command reports 1.
    RunLine("ControlCheck, Report, , Button:Left, Off");
    EXPECT_EQ("1", Level());
    RunLine("ControlCheck, Report, , Edit2, On");
    EXPECT_EQ("1", Level());
    // A push button takes no state: it gives 1 and is never pressed.
    for (const char* state : {"On", "Off"}) {
        RunLine(std::string("ControlCheck, Report, , Button:Save, ") + state);
        EXPECT_EQ("1", Level()) << state;
    }
    EXPECT_EQ(0, sim::Info(save_).presses);
}

TEST_F(ControlCommandsTest, ListsAreReadAndChosenByTextOrPosition) {
    RunLine("ControlGetList, items, Report, , ComboBox1");
    EXPECT_EQ("Arial\r\nCourier\r\n12", Var("items"));
    RunLine("ControlChoose, Report, , ComboBox1, Courier");
    EXPECT_EQ(1, sim::Info(list_).selected);
    // Reading the combo box after a choice gives the chosen item, not the "Arial" it was created
    // with.
    RunLine("ControlGetText, t, Report, , ComboBox1");
    EXPECT_EQ("Courier", Var("t"));
    RunLine("ControlChoose, Report, , ComboBox1, 12");  // the text comes before the position
    EXPECT_EQ(2, sim::Info(list_).selected);
    // No item has the text "1", so it is taken as a position. Positions count from 1 in the script
    // and from 0 in the sim, which gives 0.
    RunLine("ControlChoose, Report, , ComboBox1, 1");
    EXPECT_EQ(0, sim::Info(list_).selected);
    // Three successful choices, each announced once; a choice without its notice would leave the
    // owner of the list unaware of it.
    EXPECT_EQ(3, sim::Info(list_).selectionNotices);
    // A list view's items are its first column, a tree view's those it shows.
    sim::Info(view_).items = {"Name", "Size"};
    // The class name itself ends in digits: SysListView321 is the class SysListView32 followed by
    // the number 1.
    RunLine("ControlGetList, items, Report, , SysListView321");
    EXPECT_EQ("Name\r\nSize", Var("items"));
    RunLine("ControlChoose, Report, , SysListView321, Size");
    EXPECT_EQ(1, sim::Info(view_).selected);
    Window tree = sim::AddControl(editor_, "SysTreeView32", "", 1005);
    sim::Info(tree).items = {"My Computer", "HKEY_CURRENT_USER"};
    RunLine("ControlChoose, Report, , SysTreeView321, HKEY_CURRENT_USER");
    EXPECT_EQ(1, sim::Info(tree).selected);
    // In order: a text not in the list, a position past the three items, a control that does not
    // exist, and a control that is no list.
    for (const char* line :
         {"ControlChoose, Report, , ComboBox1, Times", "ControlChoose, Report, , ComboBox1, 4",
          "ControlGetList, items, Report, , SysHeader321", "ControlChoose, Report, , Edit2, 1"}) {
        RunLine(line);
        EXPECT_EQ("1", Level()) << line;
    }
    // The failed choices leave the earlier selection as it was.
    EXPECT_EQ(0, sim::Info(list_).selected);
}

TEST_F(ControlCommandsTest, WindowGettersTellClassPlaceProgramAndId) {
    // The hidden edit's text is left out and the list view, whose text is empty, adds no line.
    // Each text ends in a line break, the last one too, unlike the lists, where breaks stand only
    // between items.
    RunLine("WinGetText, all, Report");
    EXPECT_EQ("first line\r\n&Save\r\nWrap lines\r\nArial\r\n", Var("all"));
    RunLine("WinGetClass, c, Report");
    EXPECT_EQ("EditorWindow", Var("c"));
    RunLine("WinGetProgram, p, Report");
    EXPECT_EQ("editor.exe", Var("p"));
    RunLine("WinGetPos, x, y, w, h, Report");
    EXPECT_EQ("100 50 400 300", Var("x") + " " + Var("y") + " " + Var("w") + " " + Var("h"));
    // The place is not shifted by the window's own 100 and 50; the size comes from the edges, 220
    // - 20 = 200 and 140 - 40 = 100.
    RunLine("ControlGetPos, x, y, w, h, Report, , Edit2");
    EXPECT_EQ("20 40 200 100", Var("x") + " " + Var("y") + " " + Var("w") + " " + Var("h"));
    RunLine("WinGetId, id, Report");
    EXPECT_EQ(std::to_string(platform::WindowIdOf(editor_)), Var("id"));
    EXPECT_EQ(editor_, platform::WindowFromId(std::stoull(Var("id"))));
    // c held "EditorWindow" before, so a window that is not found has to empty it.
    RunLine("WinGetClass, c, Nothing");
    EXPECT_EQ("", Var("c"));
    EXPECT_EQ("1", Level());
}

TEST_F(ControlCommandsTest, ControlWaitPollsUntilTheControlIsThereShownAndEnabled) {
    // Shared by both timed callbacks: the one at 400 fills it and the one at 900 uses it, so it
    // has to outlive the script run.
    Window ok = nullptr;
    sim::At(400, [&] {
        ok = sim::AddControl(editor_, "Button", "OK", 3);
        sim::Info(ok).enabled = false;
    });
    sim::At(900, [&] { sim::Info(ok).enabled = true; });
    // The first wait may not end at 400, when the button appears disabled, but only after 900. The
    // second then runs out its full second, which gives at least 1900; ending the first wait too
    // early would finish at about 1400. The upper bound leaves room for the polling steps.
    Run("ControlWait, Report, , Button:OK, 5\nSetEnv, done, %ERRORLEVEL%\n"
        "ControlWait, Report, , Button:Cancel, 1\nSetEnv, missing, %ERRORLEVEL%\n");
    EXPECT_EQ("0", Var("done"));
    EXPECT_EQ("1", Var("missing"));
    EXPECT_GE(sim::Now(), 1900u);
    EXPECT_LT(sim::Now(), 2500u);
}

}  // namespace

namespace {

// Three windows share one title, so only class, program or id can tell them apart. Found looks a
// title up directly, while the last test goes through whole scripts.
class TitleFormsTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Look-alikes: one title, two classes and programs, and a twin.
        first_ = sim::AddWindow("ViewerA", "Invoice - Viewer");
        sim::Info(first_).program = "viewer.exe";
        second_ = sim::AddWindow("ViewerB", "Invoice - Viewer");
        sim::Info(second_).program = "Other.EXE";
        twin_ = sim::AddWindow("ViewerB", "Invoice - Viewer");  // in front of the others
        sim::Info(twin_).program = "twin.exe";
    }
    // Fills the search patterns by hand instead of running a command. The text pattern is emptied
    // so that it cannot narrow the search, and FoundWindow is read only after a successful search.
    Window Found(const char* title) {
        CopyText(interpreter.TitlePattern, title);
        interpreter.TextPattern[0] = '\0';
        return FindTargetWindow(interpreter) ? interpreter.FoundWindow : nullptr;
    }
    Window first_, second_, twin_;
};

TEST_F(TitleFormsTest, FormsAreReadOnlyAfterTheSetting) {
    EXPECT_EQ(nullptr, Found("class:ViewerB"));  // a plain title, as always
    RunLine("SetTitleForms, On");
    std::string id = std::to_string(platform::WindowIdOf(second_));
    struct {
        // A string and not a pointer, because the rows with an id are put together at run time and
        // have to keep their text until the loop.
        std::string title;
        Window expected;
    } cases[] = {
        {"class:ViewerB", twin_},
        {"class:ViewerB Invoice", twin_},
        {"program:other.exe", second_},  // without regard to case
        {"class:ViewerA program:viewer.exe Invoice - Viewer", first_},
        {"id:" + id, second_},
        {"id:" + id + " class:ViewerA", nullptr},
        {"class:viewerb", nullptr},  // a class is matched exactly
        {"class:ViewerB Receipt", nullptr},
        {"class:", nullptr},
        {"id:12x", nullptr},
        {"class:A class:B", nullptr},
        {"title:class:ViewerB", nullptr},
        {"Invoice", twin_},
    };
    // All parts of a title have to hold for one window: the id of second_ together with ViewerA
    // finds nothing, nor does ViewerB with "Receipt". Where several windows fit, as for
    // "class:ViewerB", the front one, twin_, is found.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Found(c.title.c_str())) << c.title;
    RunLine("SetTitleForms, Off");
    EXPECT_EQ(nullptr, Found("class:ViewerB"));
}

TEST_F(TitleFormsTest, EveryWindowCommandAndTheAdlibLineTakeThem) {
    // first_ starts in front, so finding second_ there at the end shows that WinActivate worked by
    // id.
    sim::SetForeground(first_);
    // The program picks second_ out of the two ViewerB windows, and the later lines reach it by
    // its id. It has to be renamed "Twin" before the sleep, since the adlib line looks for that
    // title; the sleep gives the adlib line time to run before Exit ends the script.
    Run("SetTitleForms, On\nWinGetId, id, class:ViewerB program:other.exe\n"
        "WinActivate, id:%id%\nIfWinActive, id:%id%, , SetEnv, active, yes\n"
        "WinSetTitle, id:%id%, , Twin\nAdlibOn\nSleep, 1000\nExit\n[ADLIB]\n"
        "class:ViewerB Twin, , WinSetTitle, id:%id%, , Seen by the adlib line\n");
    EXPECT_EQ(std::to_string(platform::WindowIdOf(second_)), Var("id"));
    EXPECT_EQ(second_, platform::GetForegroundWin());
    EXPECT_EQ("yes", Var("active"));
    EXPECT_EQ("Seen by the adlib line", sim::Info(second_).title);
}

}  // namespace
