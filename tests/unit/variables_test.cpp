// Variables: the built-in names, the clipboard name, the environment,
// expansion of %name% references and ERRORLEVEL.
#include <limits.h>
#include <string.h>

#include <map>
#include <string>

#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "platform/environment.h"
#include "test_support.h"

namespace {

const char* kParamCount = "The number of parameters is incorrect.";

class VariablesTest : public ProgramTest {
  protected:
    std::string Get(const char* name) {
        static char out[kTextSize];
        memset(out, 'X', sizeof out);
        GetVariable(name, out, kMaxText);
        return out;
    }
    std::string Env(const char* name) {
        static char out[kTextSize];
        WriteVariablesToEnvironment();
        platform::GetEnvVar(name, out, sizeof out);
        return out;
    }
    // Expands `text`; the line afterwards is in `after`.
    bool Expand(const std::string& text, std::string* after) {
        static char line[kTextSize];
        CopyText(line, text.c_str());
        bool ok = ExpandVariables(line);
        *after = line;
        return ok;
    }
    // Expands a line and dispatches it, as the step engine does.
    void RunExpanded(const std::string& text) {
        interpreter.LineNumber = 1;
        CopyText(interpreter.LineText, text.c_str());
        ASSERT_TRUE(ExpandVariables(interpreter.LineText)) << text;
        int32_t pos = 0;
        interpreter.Dispatch(interpreter.LineText, pos);
    }
};

TEST_F(VariablesTest, WorkedExamplesOfExpansion) {
    struct {
        const char* before;
        const char* after;  // nullptr: unchanged
        bool result;
    } cases[] = {
        {"MsgBox, 0, T, [%x%]", "MsgBox, 0, T, [a\\,b\\\\c]", true},
        {"SetEnv, z, %y%!", "SetEnv, z, !", true},
        {"SetEnv, z, 100\\%", nullptr, true},
        {"SetEnv, z, 50%", nullptr, false},
        {"SetEnv, z, %%", "SetEnv, z, ", true},
        // Further cases of the same rules.
        {"%x%%x%", "a\\,b\\\\ca\\,b\\\\c", true},
        {"\\\\%x%", "\\\\a\\,b\\\\c", true},  // an escaped backslash does not escape the %
        {"\\%x%", nullptr, false},            // \% is literal, so x% opens an unclosed reference
        {"\\%x\\%", nullptr, true},
        {"%X%", "a\\,b\\\\c", true},  // names match without regard to case
        {"% x %", "", true},          // the name is taken literally, blanks included
        {"[%p%]", "[100\\%]", true},
        {"%x% then 50%", nullptr, false},  // a late failure still leaves the line as it was
        {"%", nullptr, false},
        {"", "", true},
        {"no references", nullptr, true},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        SetVariable("x", "a,b\\c");
        SetVariable("p", "100%");
        std::string after;
        EXPECT_EQ(c.result, Expand(c.before, &after)) << c.before;
        EXPECT_EQ(c.after != nullptr ? c.after : c.before, after) << c.before;
    }
}

TEST_F(VariablesTest, InsertedValuesSplitBackExactly) {
    SetVariable("x", "a,b\\c");
    SetVariable("p", "50%, \\n");
    std::string line;
    ASSERT_TRUE(Expand("MsgBox, %x%, %p%, [%x%]", &line));
    int32_t pos = 0;
    char arg[kScratchSize];
    ArgSplitter(',', line.c_str(), arg, pos);
    EXPECT_STREQ("MsgBox", arg);
    EXPECT_FALSE(ArgSplitter(',', line.c_str(), arg, pos));  // a middle argument
    EXPECT_STREQ("a,b\\c", arg);
    EXPECT_FALSE(ArgSplitter(',', line.c_str(), arg, pos));
    EXPECT_STREQ("50%, \\n", arg);
    ArgSplitter(kRestOfLine, line.c_str(), arg, pos);  // the last argument
    EXPECT_STREQ("[a,b\\c]", arg);
}

TEST_F(VariablesTest, CommaValuesReachSetEnvAsNameAndValue) {
    SetVariable("x", "a,b");
    RunExpanded("SetEnv, %x%, [%x%]");
    EXPECT_EQ("", LastError());
    EXPECT_EQ("[a,b]", Env("a,b"));
    RunExpanded("SetEnv, last, %x%");
    EXPECT_EQ("a,b", Get("last"));
}

TEST_F(VariablesTest, BuiltinTimeNamesFollowTheLocalClock) {
    struct {
        uint64_t advanceSeconds;
        const char* sec;
        const char* min;
        const char* hour;
        const char* mday;
        const char* mon;
        const char* year;
        const char* wday;
        const char* yday;
    } cases[] = {
        // The sim's calendar starts on Tuesday 2026-12-22 10:00:00.
        {0, "00", "00", "10", "22", "12", "2026", "3", "356"},
        // Saturday 2027-01-02 05:07:09: the year's second day, the week's last.
        {(10 * 24 + 19) * 3600 + 7 * 60 + 9, "09", "07", "05", "02", "01", "2027", "7", "2"},
        // Sunday 2027-01-03 23:59:59.
        {(12 * 24 + 13) * 3600 + 59 * 60 + 59, "59", "59", "23", "03", "01", "2027", "1", "3"},
        // Thursday 2026-12-31: the year's last day.
        {9 * 24 * 3600, "00", "00", "10", "31", "12", "2026", "5", "365"},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        sim::Advance(c.advanceSeconds * 1000);
        EXPECT_EQ(c.sec, Get("A_SEC")) << c.advanceSeconds;
        EXPECT_EQ(c.min, Get("A_MIN")) << c.advanceSeconds;
        EXPECT_EQ(c.hour, Get("A_HOUR")) << c.advanceSeconds;
        EXPECT_EQ(c.mday, Get("A_MDAY")) << c.advanceSeconds;
        EXPECT_EQ(c.mon, Get("A_MON")) << c.advanceSeconds;
        EXPECT_EQ(c.year, Get("A_YEAR")) << c.advanceSeconds;
        EXPECT_EQ(c.wday, Get("A_WDAY")) << c.advanceSeconds;
        EXPECT_EQ(c.yday, Get("A_YDAY")) << c.advanceSeconds;
    }
}

TEST_F(VariablesTest, BuiltinNamesIgnoreCaseAndCannotBeOverridden) {
    sim::Advance(5000);
    EXPECT_EQ("05", Get("A_SEC"));
    EXPECT_EQ("05", Get("a_sec"));
    std::string lower, upper;
    ASSERT_TRUE(Expand("%a_sec%", &lower));
    ASSERT_TRUE(Expand("%A_SEC%", &upper));
    EXPECT_EQ("05", lower);
    EXPECT_EQ(upper, lower);

    RunLine("SetEnv, A_SEC, 42");
    EXPECT_EQ("42", Env("A_SEC"));  // started programs would inherit it...
    EXPECT_EQ("05", Get("A_SEC"));  // ...but the built-in name wins
    RunLine("SetEnv, A_YEAR, 1999");
    EXPECT_EQ("2026", Get("a_Year"));
}

TEST_F(VariablesTest, NumBatchLinesFollowsTheSetting) {
    EXPECT_EQ("1", Get("A_NUMBATCHLINES"));
    RunLine("SetBatchLines, 250");
    EXPECT_EQ("250", Get("a_numbatchlines"));
    std::string line;
    ASSERT_TRUE(Expand("Lines: %A_NumBatchLines%", &line));
    EXPECT_EQ("Lines: 250", line);
}

TEST_F(VariablesTest, ClipboardRoundTripLeavesTheEnvironmentAlone) {
    programRecord.MainWindow = sim::AddWindow("Parvel", "main", false, sim::kOwnThread);
    RunLine("SetEnv, Clipboard, hello");
    EXPECT_EQ("", LastError());
    std::string text;
    ASSERT_TRUE(sim::ClipboardText(&text));
    EXPECT_EQ("hello", text);
    EXPECT_EQ(programRecord.MainWindow, sim::ClipboardOwner());
    EXPECT_EQ("", Env("Clipboard"));
    std::string line;
    ASSERT_TRUE(Expand("[%clipboard%]", &line));
    EXPECT_EQ("[hello]", line);

    SetVariable("CLIPBOARD", "a,b\\c");  // any case of the name
    ASSERT_TRUE(Expand("%ClipBoard%", &line));
    EXPECT_EQ("a\\,b\\\\c", line);  // escaped like any other value
}

TEST_F(VariablesTest, ClipboardWithoutTextReadsEmpty) {
    EXPECT_EQ("", Get("clipboard"));
    sim::SetClipboardText("x");
    sim::ClearClipboard();
    EXPECT_EQ("", Get("CLIPBOARD"));
    // A clipboard without text is not opened, so another program holding it
    // open does not matter.
    sim::HoldClipboard(true);
    EXPECT_EQ("", Get("CLIPBOARD"));
}

TEST_F(VariablesTest, HeldClipboardReadsAsOverflowAndRefusesWrites) {
    sim::SetClipboardText("theirs");
    sim::HoldClipboard(true);
    EXPECT_EQ("Parvel Clipboard overflow", Get("clipboard"));
    SetVariable("clipboard", "ours");
    sim::HoldClipboard(false);
    EXPECT_EQ("theirs", Get("clipboard"));
    EXPECT_EQ("", Env("clipboard"));  // the refused write went nowhere else

    char shortOut[7];
    sim::HoldClipboard(true);
    GetVariable("clipboard", shortOut, 6);
    EXPECT_STREQ("Parvel", shortOut);  // the overflow text is cut to the limit too
}

TEST_F(VariablesTest, ClipboardTextIsCutAtTheLimit) {
    sim::SetClipboardText(std::string(20000, 'c').c_str());
    EXPECT_EQ(std::string(kMaxText, 'c'), Get("clipboard"));
    char out[6];
    GetVariable("clipboard", out, 5);
    EXPECT_STREQ("ccccc", out);
}

TEST_F(VariablesTest, LongEnvironmentValuesGiveTheirFirstCharacters) {
    struct {
        size_t length;
        size_t expected;
    } cases[] = {
        {kMaxText - 1, kMaxText - 1},
        {kMaxText, kMaxText},
        {kMaxText + 1, kMaxText},
        {20000, kMaxText},
        {32767, kMaxText},
    };
    for (const auto& c : cases) {
        std::string value(c.length, 'v');
        value[0] = 'F';    // the first characters are kept, not the last
        ClearVariables();  // a program started with `big` in its environment
        ASSERT_TRUE(platform::SetEnvVar("big", value.c_str()));
        std::string got = Get("BIG");
        EXPECT_EQ(c.expected, got.size()) << c.length;
        EXPECT_EQ(value.substr(0, c.expected), got) << c.length;
    }
    ClearVariables();
    ASSERT_TRUE(platform::SetEnvVar("big", std::string(100, 'v').c_str()));
    char out[11];
    GetVariable("big", out, 10);
    EXPECT_STREQ("vvvvvvvvvv", out);
}

TEST_F(VariablesTest, UnsetNamesGiveTheEmptyValue) {
    EXPECT_EQ("", Get("never_set"));
    EXPECT_EQ("", Get(""));
    EXPECT_EQ("", Get("a=b"));
}

TEST_F(VariablesTest, ExpansionIsCutAtTheLineLimit) {
    SetVariable("big", std::string(20000, 'a').c_str());
    std::string line;
    ASSERT_TRUE(Expand("SetEnv, z, %big%tail", &line));
    EXPECT_EQ("SetEnv, z, " + std::string(kMaxText - 11, 'a'), line);

    // A line of the full length without references stays as it is.
    std::string full(kMaxText, 'q');
    ASSERT_TRUE(Expand(full, &line));
    EXPECT_EQ(full, line);
    // Once the output is full, the rest of the line is not looked at, so a
    // reference left open there is no failure.
    ASSERT_TRUE(Expand("%big% 50%", &line));
    EXPECT_EQ(std::string(kMaxText, 'a'), line);
}

TEST_F(VariablesTest, CutBetweenEscapeAndCharacterDropsTheLoneBackslash) {
    // "SetEnv, z, " is 11 characters; the value's comma needs an escape that
    // lands on the last place of the line.
    const size_t filler = kMaxText - 11 - 1;
    SetVariable("v", (std::string(filler, 'a') + ",bbb").c_str());
    std::string line;
    ASSERT_TRUE(Expand("SetEnv, z, %v%", &line));
    ASSERT_EQ(size_t(kMaxText), line.size());
    EXPECT_EQ('\\', line.back());

    RunExpanded("SetEnv, z, %v%");
    EXPECT_EQ("", LastError());
    EXPECT_EQ(std::string(filler, 'a'), Get("z"));
}

TEST_F(VariablesTest, ErrorLevelWritesSignedDecimal) {
    struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"}, {1, "1"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        ErrorLevel(c.value);
        EXPECT_EQ(c.text, Get("ERRORLEVEL")) << c.value;
        EXPECT_EQ(c.text, Get("errorlevel")) << c.value;
    }
}

TEST_F(VariablesTest, SetEnvTakesNameAndRestOfLine) {
    struct {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"SetEnv, x, 1", "x", "1"},
        {"SetEnv,  spaced\t ,   a, b, c  ", "spaced", "a, b, c"},
        {"SetEnv, path, D:\\\\temp\\, old", "path", "D:\\temp, old"},
        {"SetEnv, p, 100\\%", "p", "100%"},
        {"SETENV, Upper, v", "upper", "v"},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        RunLine(c.line);
        EXPECT_EQ("", LastError()) << c.line;
        EXPECT_EQ(c.value, Get(c.name)) << c.line;
    }
}

TEST_F(VariablesTest, SetEnvWithEmptyValueAndWithoutOne) {
    SetVariable("x", "old");
    RunLine("SetEnv, x,");
    EXPECT_EQ("", LastError());
    EXPECT_EQ("", Get("x"));

    SetVariable("x", "old");
    RunLine("SetEnv, x");
    EXPECT_EQ(kParamCount, LastError());
    EXPECT_EQ(Exec::Stopped, interpreter.ExecState);
    EXPECT_EQ("old", Get("x"));
}

// The program's table and the environment it stands in front of.
TEST_F(VariablesTest, AStartedProgramInheritsEveryVariableTheScriptSet) {
    ASSERT_TRUE(platform::SetEnvVar("Inherited", "from the parent"));
    ASSERT_TRUE(platform::SetEnvVar("Gone", "old"));
    ASSERT_TRUE(platform::SetEnvVar("Kept", "as it came"));
    sim::AddProgram("tool", 0, 10);
    EXPECT_EQ("from the parent", Get("INHERITED"));  // never set: the environment's value
    RunExpanded("SetEnv, inherited, mine");
    RunExpanded("SetEnv, gone,");
    RunExpanded("SetEnv, x, 1");
    RunExpanded("SetEnv, X, 2");
    ErrorLevel(7);
    EXPECT_EQ("mine", Get("Inherited"));
    RunExpanded("Run, tool");
    RunExpanded("SetEnv, x, after the start");
    ASSERT_EQ(1u, sim::Started().size());
    std::map<std::string, std::string> inherited;
    for (const auto& entry : sim::Started()[0].environment) {
        EXPECT_EQ(0u, inherited.count(entry.first)) << entry.first << " twice";
        inherited[entry.first] = entry.second;
    }
    EXPECT_EQ((std::map<std::string, std::string>{{"Gone", ""},
                                                  {"Inherited", "mine"},
                                                  {"Kept", "as it came"},
                                                  {"x", "2"},
                                                  {"ERRORLEVEL", "7"}}),
              inherited);
    EXPECT_EQ("after the start", Get("x"));
}

TEST_F(VariablesTest, RefusedNamesChangeNothing) {
    for (const char* line : {"SetEnv, a=b, 1", "SetEnv, , 1", "SetEnv, \\ , 1"}) {
        RunExpanded(line);
        EXPECT_TRUE(sim::Boxes().empty()) << line;
    }
    EXPECT_EQ("", Get("a=b"));
    EXPECT_EQ("", Get("a"));
    EXPECT_EQ("", Env("a=b"));
    RunExpanded("SetEnv, =C:, C:\\\\work");  // '=' may begin a name
    EXPECT_EQ("C:\\work", Env("=C:"));
}

// A name with characters beyond ASCII is left to the environment, whose
// case rules for them are the system's: it is there at once, with no
// write-back, and reads back from there.
TEST_F(VariablesTest, NamesBeyondAsciiLiveInTheEnvironment) {
    const char* name =
        "Gr\xFC\xDF"
        "e";  // Grüße in the Windows code page
    RunExpanded(std::string("SetEnv, ") + name + ", viele");
    char direct[16];
    EXPECT_EQ(5u, platform::GetEnvVar(name, direct, sizeof direct));
    EXPECT_STREQ("viele", direct);
    EXPECT_EQ("viele", Get(name));
    ASSERT_TRUE(platform::SetEnvVar(name, "changed outside"));
    EXPECT_EQ("changed outside", Get(name));
    RunExpanded(std::string("SetEnv, ") + name + ",");
    EXPECT_EQ(0u, platform::GetEnvVar(name, direct, sizeof direct));
}

}  // namespace
