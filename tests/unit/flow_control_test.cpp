// Flow control: labels and jumps, subroutines, loops and the If-commands,
// run as whole scripts on the sim.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "commands/file_paths.h"
#include "script_runner.h"
#include "tests/temp_dir.h"

namespace {

using LineList = std::vector<int32_t>;

// Each test feeds a whole script to Run and then reads back what it left: the line numbers shown
// while it ran, the variables, and the message boxes, where script errors appear. Expected line
// lists count from 1 and include label lines, so a jump to a label shows the label's own line
// first. Tests that loop over a table reset the program state and empty the script store before
// each case, so that no line, box or stack entry carries over.
class FlowControlTest : public ScriptTest {};

TEST_F(FlowControlTest, GosubRunsTheSubroutineAndReturnsToTheNextLine) {
    // Main lines 1..7; Sub: is line 5. (The edit field is not updated in the
    // tick that ends the script, so Exit's line 4 is not among those shown.)
    Run("SetEnv, a, 1\nGosub, Sub\nSetEnv, b, 2\nExit\nSub:\nSetEnv, s, 1\nReturn\n");
    // The order proves the path: Gosub on 2 jumps to the label on 5, Return on 7 goes back to 3
    // and not to 2. Exit on 4 keeps the main lines from falling into Sub: a second time.
    EXPECT_EQ((LineList{1, 2, 5, 6, 7, 3}), Lines());
    EXPECT_EQ("2", Var("b"));
}

TEST_F(FlowControlTest, RepeatCountsAndNests) {
    struct {
        const char* script;
        int32_t bodyLine;
        size_t bodyRuns;
    } cases[] = {
        {"Repeat, 3\nSetEnv, x, 1\nEndRepeat\n", 2, 3},
        {"Repeat, 1\nSetEnv, x, 1\nEndRepeat\n", 2, 1},
        {"Repeat, 3\nRepeat, 2\nSetEnv, x, 1\nEndRepeat\nEndRepeat\n", 3, 6},
        {"Repeat, 2\nRepeat, 1\nSetEnv, x, 1\nEndRepeat\nEndRepeat\n", 3, 2},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        Run(c.script);
        size_t body = 0;
        for (int32_t line : Lines())
            body += line == c.bodyLine;
        EXPECT_EQ(c.bodyRuns, body) << c.script;
        EXPECT_TRUE(sim::Boxes().empty()) << c.script;
    }
}

TEST_F(FlowControlTest, RepeatZeroAndNonNumbersNeverEnd) {
    for (const char* count : {"0", "x"}) {
        ResetProgramState();
        sim::SetTimeLimit(2000);
        Run(std::string("Repeat, ") + count + "\nSetEnv, x, 1\nEndRepeat\nSetEnv, after, 1\n");
        EXPECT_GT(Lines().size(), 90u) << count;
        EXPECT_EQ("", Var("after")) << count;
        EXPECT_TRUE(platform::IsWindowAlive(programRecord.MainWindow));
    }
}

TEST_F(FlowControlTest, UnderflowAndMissingLabelsAreErrors) {
    struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"Return\n",
         "Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
         "Repeat)."},
        {"EndRepeat\n",
         "Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
         "Repeat)."},
        {"Goto, Missing\n", "Unable to find requested label."},
        {"Gosub, Missing\n", "Unable to find requested label."},
        {"Goto, a, b\nA:\n", "Unable to find requested label."},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        Run(c.script);
        EXPECT_EQ(c.error, LastError()) << c.script;
    }
}

TEST_F(FlowControlTest, GotoTakesTheExpandedName) {
    Run("SetEnv, target, Done\nGoto, %target%\nSetEnv, skipped, 1\ndone:\nSetEnv, end, 1\n");
    EXPECT_EQ("", Var("skipped"));
    EXPECT_TRUE(sim::Boxes().empty());
    EXPECT_EQ((LineList{1, 2, 4, 5}), Lines());
}

TEST_F(FlowControlTest, StacksKeepEntriesLeftByJumpingOut) {
    // The loop is left by Goto; the later EndRepeat uses the entry left behind.
    Run("Repeat, 5\nGoto, Out\nEndRepeat\nOut:\nSetEnv, x, 1\nEndRepeat\n");
    // 1 Repeat, 2 Goto, 4 Out:, 5, 6 EndRepeat -> back to 2 (count 4 left) ...
    LineList lines = Lines();
    // The comparison below takes seven elements from the front, so a shorter list must stop the
    // test here.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ((LineList{1, 2, 4, 5, 6, 2, 4}), LineList(lines.begin(), lines.begin() + 7));
}

class IfCommandTest : public ScriptTest {
  protected:
    // Dispatches `line` directly and says whether its command (SetEnv,
    // hit, yes) ran.
    bool Holds(const std::string& condition) {
        // Clearing the variable first keeps a yes from an earlier call from counting. A false
        // result also covers a line that failed with an error, so tests of errors call RunLine
        // themselves.
        StoreVariable("hit", "");
        RunLine(condition + ", SetEnv, hit, yes");
        return Var("hit") == "yes";
    }
};

// Spaces around the value written in the command are dropped, but those stored in the variable
// stay: "5 " is not equal to 5. A variable that was never set equals an empty value.
TEST_F(IfCommandTest, EqualityTrimsTheValueAndFollowsStringCaseSense) {
    StoreVariable("count", "5");
    StoreVariable("spaced", "5 ");
    StoreVariable("name", "abc");
    struct {
        const char* condition;
        bool caseSense;
        bool holds;
    } cases[] = {
        {"IfEqual, count, 5", false, true},    {"IfEqual, count,  5  ", false, true},
        {"IfEqual, spaced, 5", false, false},  {"IfNotEqual, spaced, 5", false, true},
        {"IfEqual, name, ABC", false, true},   {"IfEqual, name, ABC", true, false},
        {"IfNotEqual, name, ABC", true, true}, {"IfEqual, unset, ", false, true},
        {"IfEqual, COUNT, 5", true, true},  // the variable name never depends on case
    };
    for (const auto& c : cases) {
        // Set for every case, because the interpreter keeps the setting from one line to the next.
        interpreter.StringCaseSense = c.caseSense;
        EXPECT_EQ(c.holds, Holds(c.condition)) << c.condition << " case " << c.caseSense;
    }
}

// The ordering commands compare numbers: abc reads as 0, so it is below 1, and 7x reads as 7.
// 2147483648 is one past the largest 32-bit signed value and counts as negative. IfEqual compares
// text, so 7x is not 7.
TEST_F(IfCommandTest, NumericComparisonsReadDecimalValues) {
    struct {
        const char* n;
        const char* condition;
        bool holds;
    } cases[] = {
        {"11", "IfGreater, n, 10", true},        {"10", "IfGreater, n, 10", false},
        {"abc", "IfGreater, n, 10", false},      {"abc", "IfLess, n, 1", true},
        {"10", "IfGreaterOrEqual, n, 10", true}, {"9", "IfGreaterOrEqual, n, 10", false},
        {"-5", "IfLessOrEqual, n, -5", true},    {"2147483648", "IfLess, n, 0", true},
        {"7x", "IfEqual, n, 7", false},          {"7x", "IfGreaterOrEqual, n, 7", true},
    };
    for (const auto& c : cases) {
        StoreVariable("n", c.n);
        EXPECT_EQ(c.holds, Holds(c.condition)) << "n=" << c.n << " " << c.condition;
    }
}

// The command of an If may be another If, so the last command runs only when the whole chain
// holds. What follows a failed condition is not looked at, which is why the empty command gives no
// error there.
TEST_F(IfCommandTest, IfChainsNestAndAnEmptyCommandIsAnErrorOnlyWhenItHolds) {
    StoreVariable("a", "1");
    StoreVariable("b", "2");
    EXPECT_TRUE(Holds("IfEqual, a, 1, IfEqual, b, 2"));
    EXPECT_FALSE(Holds("IfEqual, a, 1, IfEqual, b, 3"));
    EXPECT_FALSE(Holds("IfEqual, a, 0, IfEqual, b, 2"));

    RunLine("IfEqual, a, 0,");
    EXPECT_TRUE(sim::Boxes().empty());
    RunLine("IfEqual, a, 1,");
    EXPECT_EQ("Unknown command.", LastError());
}

TEST_F(IfCommandTest, NestingIsBoundedWithAClearError) {
    StoreVariable("a", "1");
    std::string line;
    // Far more levels than are allowed; the error must come up and the innermost SetEnv must not
    // run.
    for (int i = 0; i < 200; ++i)
        line += "IfEqual, a, 1, ";
    line += "SetEnv, hit, yes";
    RunLine(line);
    EXPECT_EQ("Too many If-commands nested on one line.", LastError());
    EXPECT_EQ("", Var("hit"));

    ResetProgramState();
    StoreVariable("a", "1");
    line.clear();
    // 60 If-commands and the SetEnv make 61 levels, which fits.
    for (int i = 0; i < 60; ++i)
        line += "IfEqual, a, 1, ";
    RunLine(line + "SetEnv, hit, yes");
    EXPECT_TRUE(sim::Boxes().empty());
    EXPECT_EQ("yes", Var("hit"));
}

TEST_F(IfCommandTest, ALineHoldsAtMost63IfCommandsThatHold) {
    // The line's own command and the commands the If-commands run make at
    // most 64 levels: 63 If-commands and the command of the last one.
    struct {
        int ifs;
        const char* hit;
    } cases[] = {{63, "yes"}, {64, ""}};
    // 63 If-commands plus SetEnv fill the 64 levels exactly; 64 plus SetEnv would need 65. The
    // second case expects an empty hit, so it relies on the reset dropping the yes of the first.
    for (const auto& c : cases) {
        ResetProgramState();
        platform::SetEnvVar("a", "1");
        std::string line;
        for (int i = 0; i < c.ifs; ++i)
            line += "IfEqual, a, 1, ";
        RunLine(line + "SetEnv, hit, yes");
        EXPECT_EQ(c.hit, Var("hit")) << c.ifs;
        // The two outcomes exclude each other: an error box must appear exactly when the command
        // did not run.
        EXPECT_EQ(c.hit[0] == '\0', !sim::Boxes().empty()) << c.ifs;
    }
}

TEST_F(IfCommandTest, IfMsgBoxComparesTheButtonWordWithoutCase) {
    EXPECT_FALSE(Holds("IfMsgBox, YES"));  // no box yet
    // The result is written straight into the interpreter, so the comparison is tested without
    // showing a box.
    CopyText(interpreter.MsgBoxResult, "YES");
    EXPECT_TRUE(Holds("IfMsgBox, yes"));
    EXPECT_FALSE(Holds("IfMsgBox, No"));
}

// Gives every test a fresh directory holding one file and one subdirectory. Their names mix upper
// and lower case because Linux tells the two apart, so a lookup in another case succeeds only if
// PathExists ignores case itself.
class PathExistsTest : public IfCommandTest {
  protected:
    void SetUp() override {
        IfCommandTest::SetUp();
        std::ofstream(dir_ + "/Report1.txt") << "x";
        mkdir((dir_ + "/Sub Dir").c_str(), 0755);
    }
    TempDir temp_{"parvel-exists"};
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // reads its path from temp_.
    const std::string dir_ = temp_.Path();
};

TEST_F(PathExistsTest, WildcardsCaseAndTrailingBackslash) {
    // The script's paths: Z: is the Linux root, backslashes separate.
    std::string base = "Z:" + dir_;
    // A directory /tmp/d becomes Z:\tmp\d.
    for (char& c : base) {
        if (c == '/') c = '\\';
    }
    // A directory is found by its name but not with a trailing backslash, and a wildcard in a
    // missing directory finds nothing. A plain Linux path works too, while an empty path does not
    // exist.
    struct {
        std::string path;
        bool exists;
    } cases[] = {
        {base + "\\Report1.txt", true}, {base + "\\report1.TXT", true},
        {base + "\\report?.txt", true}, {base + "\\*.txt", true},
        {base + "\\*", true},           {base + "\\report2.txt", false},
        {base + "\\Sub Dir", true},     {base + "\\sub dir", true},
        {base + "\\Sub Dir\\", false},  {base + "\\nothing\\*", false},
        {dir_ + "/Report1.txt", true},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.exists, PathExists(c.path.c_str())) << c.path;
}

TEST_F(PathExistsTest, IfExistRunsItsCommandOnlyWhenTheFileIsThere) {
    // A script line needs each backslash doubled, so every slash of the path turns into two
    // characters here. The test above hands its paths to PathExists directly and uses single ones.
    std::string escaped = "Z:";
    for (char c : dir_)
        escaped += c == '/' ? std::string("\\\\") : std::string(1, c);
    EXPECT_TRUE(Holds("IfExist, " + escaped + "\\\\report?.txt"));
    EXPECT_FALSE(Holds("IfNotExist, " + escaped + "\\\\report?.txt"));
    EXPECT_FALSE(Holds("IfExist, " + escaped + "\\\\missing.txt"));
    EXPECT_TRUE(Holds("IfNotExist, " + escaped + "\\\\missing.txt"));
}

}  // namespace
