// Dispatch: command lookup, label lines, the parameter check and the
// settings commands; the README's command table against the command list.
#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "interp/dispatch.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "platform/environment.h"
#include "platform/ui.h"
#include "test_support.h"

namespace {

// The expected texts are compared whole with the last error, so they have to follow any change in
// the program's wording.
const char* kUnknown = "Unknown command.";
const char* kParamCount = "The number of parameters is incorrect.";
const char* kUnderflow =
    "Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
    "Repeat).";

// The fixed positions pin the order of the table, since ids are used as indexes into it, and the
// stored spellings, which mix capitals and CamelCase.
TEST(CommandTable, HoldsTheNinetyEightNamesAsStored) {
    EXPECT_STREQ("EXESCRIPT", kCommandTable[0].name());
    EXPECT_STREQ("WinWait", kCommandTable[Cmd::WinWait].name());
    EXPECT_STREQ("WINWAITNOTACTIVE", kCommandTable[43].name());
    EXPECT_STREQ("SetBatchLines", kCommandTable[83].name());
    EXPECT_STREQ("FileCopy", kCommandTable[97].name());
    EXPECT_EQ(6, kCommandTable[Cmd::WinMove].minParams);
    EXPECT_EQ(5, kCommandTable[Cmd::RegRead].minParams);
    // Looking a name up has to lead back to its own id. Two entries that differ only in case would
    // fail here, because one lookup cannot return both ids.
    for (int id = 0; id < kCommandCount; ++id) {
        EXPECT_EQ(id, FindCommand(kCommandTable[id].name())) << kCommandTable[id].name();
    }
    EXPECT_EQ(Cmd::Sleep, FindCommand("sleep"));
    EXPECT_EQ(Cmd::SetBatchLines, FindCommand("SETBATCHLINES"));
    // The whole word has to match; beginning with a command's name is not enough.
    EXPECT_EQ(-1, FindCommand("Sleepy"));
}

// Every id is its command's name in CamelCase: the stored name without
// regard to case, begun with a capital and not written in capitals only.
TEST(CommandTable, IdsAreTheNamesInCamelCase) {
    // The command list is expanded with a macro that turns each id into a string, so the array
    // follows the order of the list and needs no upkeep when a command is added.
    static const char* const kIdNames[] = {
#define PARVEL_COMMAND_ID_NAME(id, name, minParams, handler) #id,
        PARVEL_COMMANDS(PARVEL_COMMAND_ID_NAME)
#undef PARVEL_COMMAND_ID_NAME
    };
    for (int id = 0; id < kCommandCount; ++id) {
        const std::string idName = kIdNames[id];
        EXPECT_EQ(id, FindCommand(idName.c_str())) << idName;
        // The lookup ignores case and so says nothing about spelling; the capital at the start and
        // at least one small letter are checked separately.
        EXPECT_TRUE(idName[0] >= 'A' && idName[0] <= 'Z') << idName;
        bool lowerCase = false;
        for (char c : idName)
            lowerCase = lowerCase || (c >= 'a' && c <= 'z');
        EXPECT_TRUE(lowerCase) << idName;
    }
    EXPECT_EQ(Cmd::IfWinNotExist, FindCommand("IFWINNOTEXIST"));
    EXPECT_EQ(Cmd::ExeScript, FindCommand("EXESCRIPT"));
}

std::string ReadmeText() {
    // Binary mode keeps the line ends as they are on disk, and the heading search below expects
    // plain newlines. A file that cannot be opened gives an empty text, which the tests catch
    // before using it.
    std::ifstream in(std::string(PARVEL_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in the first column of the README's command table, as written:
// a cell lists names separated by commas, a name perhaps followed by a note
// in parentheses; an entry of several words (the [ADLIB] section) names no
// command.
std::vector<std::string> ReadmeCommandNames(const std::string& readme) {
    std::vector<std::string> names;
    size_t at = readme.find("\n## Commands\n");
    // Without the section the list is empty, and the caller then reports each command as listed 0
    // times.
    if (at == std::string::npos) return names;
    // The search starts one character further on, or it would find the "\n## " of the Commands
    // heading itself. If no other heading follows, the section runs to the end of the text.
    size_t end = readme.find("\n## ", at + 1);
    std::istringstream section(readme.substr(at, end == std::string::npos ? end : end - at));
    std::string row;
    bool inTable = false;
    while (std::getline(section, row)) {
        if (row.rfind("| command |", 0) == 0) {
            inTable = true;
            continue;
        }
        // Skips the text before the table and the dashes under its header.
        if (!inTable || row.rfind("|---", 0) == 0) continue;
        // The first line that is no table row ends the table, so later tables in the section are
        // not read.
        if (row.empty() || row[0] != '|') break;
        std::string plain;
        int depth = 0;
        // Takes the text between the first two bars: "| EXIT | built |" gives " EXIT ". Anything
        // in parentheses is dropped before the split at commas, so a comma inside a note cannot
        // produce a false name.
        for (char c : row.substr(1, row.find('|', 1) - 1)) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (depth == 0) {
                plain += c;
            }
        }
        std::istringstream entries(plain);
        std::string entry;
        while (std::getline(entries, entry, ',')) {
            size_t first = entry.find_first_not_of(' ');
            // An entry of blanks only, such as one left where a note was removed, is no name.
            if (first == std::string::npos) continue;
            entry = entry.substr(first, entry.find_last_not_of(' ') + 1 - first);
            // The entry is trimmed by now, so a blank left in it means several words.
            if (entry.find(' ') == std::string::npos) names.push_back(entry);
        }
    }
    return names;
}

// What the README's command section gets wrong against the command list,
// one line per fault: every command once, by its name as the table stores
// it, and the count the text gives. The README shows no parameter counts.
std::string ReadmeCommandFaults(const std::string& readme) {
    std::string faults;
    std::map<std::string, int> times;
    for (const std::string& name : ReadmeCommandNames(readme)) {
        int32_t id = FindCommand(name.c_str());
        // The lookup ignores case, so "FILECOPY" does find an id and only the comparison with the
        // stored name rejects it. The test for a negative id has to come first, as the id is used
        // as an index right after.
        if (id < 0 || name != kCommandTable[id].name()) {
            faults += "not a command name as stored: " + name + "\n";
        } else {
            ++times[name];
        }
    }
    // Goes through the table and not the README, so that a command missing there is noticed. A
    // name with a wrong spelling was not counted above and therefore gives two faults: the bad
    // name, and its command listed 0 times.
    for (const CommandInfo& command : kCommandTable) {
        // Looking up a name that was not counted adds it to the map with 0, the number wanted
        // here.
        int n = times[command.name()];
        if (n != 1)
            faults += std::string(command.name()) + " listed " + std::to_string(n) + " times\n";
    }
    if (readme.find("All " + std::to_string(kCommandCount) + " commands") == std::string::npos)
        faults += "no \"All " + std::to_string(kCommandCount) + " commands\"\n";
    return faults;
}

TEST(ReadmeCommandTable, ListsEveryCommandOnceAsStored) {
    const std::string readme = ReadmeText();
    // An unreadable README is reported as such here, instead of as a long list of missing
    // commands.
    ASSERT_FALSE(readme.empty());
    // Comparing with an empty string makes a failure print all the faults at once.
    EXPECT_EQ("", ReadmeCommandFaults(readme));
}

// Checks the checker: each case damages a copy of the real README in one place and looks for the
// fault that must follow.
TEST(ReadmeCommandTable, CatchesAMissingOrWrongRow) {
    const std::string readme = ReadmeText();
    struct {
        const char* from;
        const char* to;
        const char* fault;
    } cases[] = {
        {"| RUN, RUNWAIT, SHUTDOWN | built |\n", "", "RUNWAIT listed 0 times"},
        {"WINMOVE, ", "WINMOV, ", "not a command name as stored: WINMOV"},
        {"WINMOVE, ", "", "WINMOVE listed 0 times"},
        {"FileCopy |", "FILECOPY |", "not a command name as stored: FILECOPY"},
        {"| EXIT | built |", "| EXIT, SLEEP | built |", "SLEEP listed 2 times"},
    };
    for (const auto& c : cases) {
        std::string changed = readme;
        size_t at = changed.find(c.from);
        // The text to replace has to stand in the README exactly as written here. When a row there
        // is reworded, the case fails at this point and has to be brought into line.
        ASSERT_NE(std::string::npos, at) << c.from;
        changed.replace(at, strlen(c.from), c.to);
        // Only the named fault is looked for, as one change may cause several: dropping the RUN
        // row also leaves RUN and SHUTDOWN unlisted.
        EXPECT_NE(std::string::npos, ReadmeCommandFaults(changed).find(c.fault)) << c.from;
    }
    // The count of commands in its opening line.
    const std::string count = "All " + std::to_string(kCommandCount) + " commands";
    std::string changed = readme;
    size_t at = changed.find(count);
    ASSERT_NE(std::string::npos, at);
    // Any number other than the real count would do, since the text is searched for the exact
    // phrase.
    changed.replace(at, count.size(), "All 97 commands");
    EXPECT_NE(std::string::npos, ReadmeCommandFaults(changed).find("no \"" + count + "\""));
}

// A minimum above 1 is met by the commas alone, so "SetEnv, x," passes with an empty second
// parameter. With a minimum of 1 the parameter must also hold something: blanks, an escaped tab or
// a lone backslash do not count, while an escaped newline, backslash or comma does.
TEST(CheckParamCount, CountsCommasAfterTheCommandWord) {
    struct {
        const char* line;
        int32_t minimum;
        bool passes;
    } cases[] = {
        {"WinWait", 1, false},
        {"WinWait,", 1, false},
        {"WinWait,  \t", 1, false},
        {"WinWait, x", 1, true},
        {"WinWait, \\t \\ ", 1, false},
        {"WinWait, \\", 1, false},
        {"WinWait, \\n", 1, true},
        {"WinWait, \\\\", 1, true},
        {"WinWait, \\,", 1, true},
        {"MsgBox, 0, Title", 3, false},
        {"MsgBox, 0, Title,", 3, true},
        {"MsgBox, 0\\, Title,", 3, false},  // an escaped comma does not count
        {"Return, anything", 0, true},
        {"Exit", 0, true},
        {"SetEnv, x", 2, false},
        {"SetEnv, x,", 2, true},
        {"WinMove, a, b, c, d, e", 6, false},
        {"WinMove, a, b, c, d, e,", 6, true},
    };
    for (const auto& c : cases) {
        // The splitter takes the command word and leaves pos behind it, where the count begins;
        // pos has to start at 0 again for each line.
        int32_t pos = 0;
        char word[kScratchSize];
        ArgSplitter(',', c.line, word, pos);
        EXPECT_EQ(c.passes, CheckParamCount(c.line, pos, c.minimum)) << c.line;
    }
}

class DispatchTest : public ProgramTest {};

// A label is a line that ends with its colon and may contain blanks; with a command after the
// colon, the whole is looked up as a command and is unknown. Blanks before the first comma and the
// case of the command word make no difference.
TEST_F(DispatchTest, ErrorsStopTheScriptWithTheirMessage) {
    struct {
        const char* line;
        const char* error;  // "" when the line runs without one
    } cases[] = {
        {"Foo, bar", kUnknown},
        {", Sleep, 10", kUnknown},  // empty command word
        {"", kUnknown},
        {"Start: Sleep, 10", kUnknown},
        {"Start:", ""},
        {"My Label:", ""},
        {"WinWait", kParamCount},
        {"WinWait,   ", kParamCount},
        {"MsgBox, 0, Title", kParamCount},
        {"SetEnv, x", kParamCount},
        {"Return, anything", kUnderflow},  // passes the check, then finds no Gosub
        {"EndRepeat, anything", kUnderflow},
        {"QUIT", ""},
        {"EXESCRIPT, whatever", ""},
        {"sleep,100", ""},
        {"SLEEP ,  100", ""},
    };
    for (const auto& c : cases) {
        // An error leaves the script stopped, so without the reset the rows after it could not be
        // seen running.
        ResetProgramState();
        RunLine(c.line);
        EXPECT_EQ(c.error, LastError()) << c.line;
        // An expected message means the script must have stopped, and an empty one that it is
        // still running.
        EXPECT_EQ(c.error[0] ? Exec::Stopped : Exec::Running, interpreter.ExecState) << c.line;
    }
}

TEST_F(DispatchTest, SleepAddsToTheIntervalInAnySpelling) {
    for (const char* line : {"Sleep, 100", "sleep,100", "SLEEP ,  100"}) {
        // Set again for each spelling because Sleep adds to the interval: 20 + 100 = 120 each
        // time, not 220 on the second pass.
        interpreter.NextInterval = 20;
        RunLine(line);
        EXPECT_EQ(120, interpreter.NextInterval) << line;
    }
    interpreter.NextInterval = 20;
    RunLine("Sleep, 0");
    EXPECT_EQ(20, interpreter.NextInterval);
    // There is no lower bound: the interval is still 20 after the sleep of 0, and 20 - 50 gives
    // -30.
    RunLine("Sleep, -50");
    EXPECT_EQ(-30, interpreter.NextInterval);
}

// Values are held between 1 and 32767. Text without a number counts as 0 and so becomes 1, like
// the negative value.
TEST_F(DispatchTest, SetBatchLinesIsBoundedAndEndsTheBatch) {
    struct {
        const char* line;
        int32_t batchLines;
    } cases[] = {
        {"SetBatchLines, 0", 1},       {"SetBatchLines, 100000", 32767}, {"SetBatchLines, -5", 1},
        {"SetBatchLines, 1000", 1000}, {"SetBatchLines, 32767", 32767},  {"SetBatchLines, abc", 1},
    };
    for (const auto& c : cases) {
        interpreter.NextInterval = 20;
        RunLine(c.line);
        EXPECT_EQ(c.batchLines, interpreter.BatchLines) << c.line;
        // The command adds 1 to the interval, 20 + 1 = 21.
        EXPECT_EQ(21, interpreter.NextInterval) << c.line;
    }
}

TEST_F(DispatchTest, ExitStopsWithItsCode) {
    RunLine("Exit");
    EXPECT_EQ(Exec::Stopped, interpreter.ExecState);
    EXPECT_EQ(0, programRecord.ExitCode);
    ResetProgramState();
    RunLine("Exit, 3");
    EXPECT_EQ(Exec::Stopped, interpreter.ExecState);
    EXPECT_EQ(3, programRecord.ExitCode);
    // Run without a reset, so the code replaces the 3 from before. The number is read up to the
    // first character that does not belong to it: "-7x" gives -7.
    RunLine("Exit, -7x");
    EXPECT_EQ(-7, programRecord.ExitCode);
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(DispatchTest, OnOffSettingsTakeOnlyTheWordOn) {
    struct {
        // Each command is paired with the address of the live setting it changes, so one loop can
        // cover fields of both the interpreter and the key sender.
        const char* command;
        bool* setting;
    } settings[] = {
        {"Break", &interpreter.BreakEnabled},
        {"DetectHiddenText", &interpreter.DetectHiddenText},
        {"StringCaseSense", &interpreter.StringCaseSense},
        {"HideParvelDebug", &interpreter.DebugHidden},
        {"SetStoreCapslockMode", &keySender.StoreCapslockMode},
        {"HideParvelWin", &interpreter.TrayHidden},
    };
    // A word other than "on" switches the setting off instead of leaving it alone, even "yes" and
    // "1".
    struct {
        const char* word;
        bool on;
    } words[] = {{"on", true}, {"ON", true}, {"Off", false}, {"yes", false}, {"1", false}};
    for (const auto& s : settings) {
        for (const auto& w : words) {
            *s.setting = !w.on;
            // The setting holds the opposite of the expected value at this point, so a command
            // that did nothing would fail.
            RunLine(std::string(s.command) + ", " + w.word);
            EXPECT_EQ(w.on, *s.setting) << s.command << ", " << w.word;
        }
    }
    EXPECT_EQ(Exec::Running, interpreter.ExecState);
}

// Leading digits count and the rest is ignored, so "2abc" gives 2, and a word without digits gives
// 0. A negative delay is stored as it is.
TEST_F(DispatchTest, NumericSettingsTakeTheDecimalValue) {
    RunLine("SetTitleMatchMode, 2abc");
    EXPECT_EQ(2, interpreter.TitleMatchMode);
    RunLine("SetTitleMatchMode, fast");
    EXPECT_EQ(0, interpreter.TitleMatchMode);
    RunLine("SetWinDelay, 250");
    EXPECT_EQ(250, interpreter.WinDelay);
    RunLine("SetKeyDelay, abc");
    EXPECT_EQ(0, keySender.KeyDelay);
    RunLine("SetKeyDelay, -10");
    EXPECT_EQ(-10, keySender.KeyDelay);
    // Off comes first, so that the On after it has a real change to make.
    RunLine("AdlibOff");
    EXPECT_FALSE(interpreter.AdlibEnabled);
    RunLine("AdlibOn");
    EXPECT_TRUE(interpreter.AdlibEnabled);
}

TEST_F(DispatchTest, MinimizeAllPostsToTheTaskbarAndWaitsWinDelay) {
    interpreter.NextInterval = 20;
    RunLine("WinMinimizeAll");
    RunLine("WinMinimizeAllUndo");
    // An assertion, because the two records are read by index below.
    ASSERT_EQ(2u, sim::ForeignMessages().size());
    EXPECT_EQ(sim::Taskbar(), sim::ForeignMessages()[0].window);
    EXPECT_EQ(platform::kMsgCommand, sim::ForeignMessages()[0].message);
    EXPECT_EQ(419u, sim::ForeignMessages()[0].wparam);
    EXPECT_EQ(416u, sim::ForeignMessages()[1].wparam);
    // Each of the two commands adds the window delay of 500: 20 + 500 + 500 = 1020.
    EXPECT_EQ(1020, interpreter.NextInterval);

    // With the taskbar gone no third message is recorded, but the delay is still added, 1020 + 500
    // = 1520.
    sim::RemoveWindow(sim::Taskbar());  // a missing taskbar is not reported
    RunLine("WinMinimizeAll");
    EXPECT_EQ(2u, sim::ForeignMessages().size());
    EXPECT_EQ(1520, interpreter.NextInterval);
}

TEST_F(DispatchTest, WinGetActiveTitleStoresTheForegroundTitle) {
    platform::Window w = sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::SetForeground(w);
    RunLine("WinGetActiveTitle, current");
    // The script wrote the name in small letters and it is read back in capitals: variable names
    // are matched without regard to case.
    EXPECT_EQ("Untitled - Notepad", VariableValue("CURRENT"));
}

// Three of the states are 1, 2 and 3, but WinWaitNotActive has 43, which is also its place in the
// command table. Entering a wait adds 1 to the interval, giving 21.
TEST_F(DispatchTest, WaitCommandsEnterTheirState) {
    struct {
        const char* line;
        int32_t state;
    } cases[] = {{"WinWait, a", 1},
                 {"WinWaitActive, a", 2},
                 {"WinWaitClose, a", 3},
                 {"WinWaitNotActive, a", 43}};
    for (const auto& c : cases) {
        // Takes the interpreter out of the wait that the previous row started.
        ResetProgramState();
        interpreter.NextInterval = 20;
        RunLine(c.line);
        EXPECT_EQ(c.state, interpreter.ExecState) << c.line;
        EXPECT_EQ(21, interpreter.NextInterval) << c.line;
    }
}

// The tests either run a faulty line or set the line number and text themselves and call
// ReportError, which allows lines and message numbers that are awkward to reach through a script.
class ReportErrorTest : public ProgramTest {};

TEST_F(ReportErrorTest, BoxShowsLineNumberLineAndMessage) {
    RunLine("Foo, bar", 12);
    ASSERT_EQ(1u, sim::Boxes().size());
    const sim::BoxRecord& box = sim::Boxes()[0];
    EXPECT_EQ("Line 12:\nFoo, bar\n\nError: Unknown command.", box.text);
    EXPECT_EQ("Parvel Error", box.caption);
    // The flags are compared as a whole, so an extra one fails as well as a missing one.
    EXPECT_EQ(platform::kBoxSetForeground | platform::kBoxSystemModal | platform::kBoxIconError,
              box.flags);
    EXPECT_EQ(Exec::Stopped, interpreter.ExecState);
    // Stopping on an error does not change the exit code.
    EXPECT_EQ(0, programRecord.ExitCode);
}

TEST_F(ReportErrorTest, MissingStringGivesAnEmptyMessage) {
    interpreter.LineNumber = 3;
    CopyText(interpreter.LineText, "x");
    // There is no text for 999. The box still has to appear with the line and the word "Error:",
    // and only the message is empty.
    interpreter.ReportError(999);
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Line 3:\nx\n\nError: ", sim::Boxes()[0].text);
}

TEST_F(ReportErrorTest, LongestLineIsCutSoTheMessageStaysWhole) {
    std::string line(kMaxText, 'x');
    // Four characters replace four, so the line keeps its full length.
    line.replace(0, 4, "Foo,");
    interpreter.LineNumber = 123456;
    CopyText(interpreter.LineText, line.c_str());
    interpreter.ReportError(5);
    const std::string& text = sim::Boxes().back().text;
    EXPECT_EQ(0u, text.find("Line 123456:\nFoo,xxx"));
    // The tail is 31 characters long: 6 for "xxx...", 2 line breaks and 23 for the error text. It
    // shows that the cut falls on the line and not on the message.
    EXPECT_EQ("xxx...\n\nError: Unknown command.", text.substr(text.size() - 31));
}

// The box shows the line in at most 4 rows of at most 100 characters, so
// that it fits on the screen with "Line N:", the message and its button.
TEST_F(ReportErrorTest, LineIsShownInAtMostFourRowsOfAHundred) {
    const std::string x100(100, 'x'), y100(100, 'y');
    const std::string word = "word ";  // 5 characters: 20 to a row of 100
    std::string words;
    for (int i = 0; i < 100; ++i)
        words += word;
    // 20 words of 5 characters fill exactly 100, and the blank at the end is not shown, which
    // leaves 99. The 100 words would fill five such rows, so the fourth one ends in dots.
    const std::string row = words.substr(0, 99);  // 20 words, the last blank dropped
    // Dots are added only if something is left over after the fourth row: "1" to "4" with a line
    // break at the end get none, a fifth line does. A blank at the very start is no place to
    // break, so the row is the blank and 99 characters, and the last x moves down with the z.
    struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"Foo, bar", "Foo, bar"},
        {x100, x100},
        {x100 + x100 + x100, x100 + "\n" + x100 + "\n" + x100},  // a run without blanks
        {x100 + x100 + x100 + x100 + "z", x100 + "\n" + x100 + "\n" + x100 + "\n" + x100 + "..."},
        {words, row + "\n" + row + "\n" + row + "\n" + row + "..."},  // broken at blanks
        {x100 + " " + y100, x100 + "\n" + y100},                      // the blank right after a row
        {"ab " + x100, "ab\n" + x100},
        {" " + x100 + "z", " " + x100.substr(0, 99) + "\nxz"},  // only a leading blank
        {"one\ntwo\r\nthree\rfour", "one\ntwo\nthree\nfour"},   // line breaks start rows
        {"1\n2\n3\n4\n5", "1\n2\n3\n4..."},
        {"1\n2\n3\n4\n", "1\n2\n3\n4"},
    };
    for (const auto& c : cases) {
        // The reset has to clear the boxes of the previous row too, as exactly one is expected
        // below.
        ResetProgramState();
        interpreter.LineNumber = 7;
        CopyText(interpreter.LineText, c.line.c_str());
        interpreter.ReportError(5);
        ASSERT_EQ(1u, sim::Boxes().size());
        EXPECT_EQ("Line 7:\n" + c.shown + "\n\nError: Unknown command.", sim::Boxes()[0].text)
            << c.line;
    }
}

TEST_F(ReportErrorTest, ShowsTheMainWindowWhenThereIsOne) {
    // The window has to be known to the program before the faulty line runs: reporting the error
    // makes it visible and uses it as the owner of the box.
    programRecord.MainWindow = sim::AddWindow("Parvel", "main", false, sim::kOwnThread);
    RunLine("Nonsense");
    EXPECT_TRUE(sim::Info(programRecord.MainWindow).visible);
    EXPECT_EQ(programRecord.MainWindow, sim::Boxes().back().owner);
}

}  // namespace
