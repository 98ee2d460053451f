// The string and arithmetic commands on the sim: each reads its input
// variables, writes its output variable and, for the searching commands,
// ERRORLEVEL.
#include <vector>

#include "package/script_archive.h"
#include "platform/environment.h"
#include "script_runner.h"

namespace {

class StringCommandsTest : public ProgramTest {
  protected:
    void Set(const char* name, const std::string& value) {
        ASSERT_TRUE(StoreVariable(name, value.c_str()));
    }
    std::string Get(const char* name) { return VariableValue(name); }

    struct Case {
        const char* line;
        const char* expected;    // the value of "out" afterwards
        const char* errorLevel;  // ERRORLEVEL afterwards ("unset": not written)
    };
    // Runs every case on fresh variables: s = "abcdef", t = "aXbXc", out = "old".
    void Check(const std::vector<Case>& cases, bool caseSense = false) {
        for (const Case& c : cases) {
            ResetProgramState();
            interpreter.StringCaseSense = caseSense;
            Set("s", "abcdef");
            Set("t", "aXbXc");
            Set("out", "old");
            Set("ERRORLEVEL", "unset");
            RunLine(c.line);
            EXPECT_EQ(c.expected, Get("out")) << c.line;
            EXPECT_EQ(c.errorLevel, Get("ERRORLEVEL")) << c.line;
            EXPECT_TRUE(sim::Boxes().empty()) << c.line;
        }
    }
};

TEST_F(StringCommandsTest, PartsOfAValue) {
    Check({
        {"StringLeft, out, s, 2", "ab", "unset"},
        {"StringLeft, out, s, 99", "abcdef", "unset"},
        {"StringLeft, out, s, -1", "", "unset"},
        {"StringLeft, out, s, x", "", "unset"},
        {"StringLeft, out, missing, 3", "", "unset"},
        {"StringRight, out, s, 2", "ef", "unset"},
        {"StringRight, out, s, 99", "abcdef", "unset"},
        {"StringRight, out, s, -2147483648", "", "unset"},
        {"StringMid, out, s, 2, 3", "bcd", "unset"},
        {"StringMid, out, s, 0, 2", "ab", "unset"},
        {"StringMid, out, s, -2147483648, 2", "ab", "unset"},
        {"StringMid, out, s, 5, 99", "ef", "unset"},
        {"StringMid, out, s, 6, 1", "f", "unset"},
        {"StringMid, out, s, 7, 1", "", "unset"},
        {"StringMid, out, s, 2147483647, 1", "", "unset"},
        {"StringMid, out, s, 2, -1", "", "unset"},
        {"StringTrimLeft, out, s, 2", "cdef", "unset"},
        {"StringTrimLeft, out, s, 6", "", "unset"},
        {"StringTrimLeft, out, s, 99", "", "unset"},
        {"StringTrimLeft, out, s, -3", "abcdef", "unset"},
        {"StringTrimRight, out, s, 2", "abcd", "unset"},
        {"StringTrimRight, out, s, 99", "", "unset"},
        {"StringTrimRight, out, s, -3", "abcdef", "unset"},
        {"StringTrimRight, out, s, -2147483648", "abcdef", "unset"},
        {"StringLen, out, s", "6", "unset"},
        {"StringLen, out, missing", "0", "unset"},
    });
}

TEST_F(StringCommandsTest, SearchingWithoutCaseSense) {
    Check({
        {"StringReplace, out, t, x, -", "a-bXc", "0"},
        {"StringReplace, out, t, XB, [a,b]", "a[a,b]Xc", "0"},
        {"StringReplace, out, t, q, -", "aXbXc", "1"},
        {"StringReplace, out, t, , >", ">aXbXc", "0"},
        {"StringReplace, out, t, aXbXcd, -", "aXbXc", "1"},
        {"StringReplace, out, missing, , x", "x", "0"},
        {"StringGetPos, out, t, xb", "1", "0"},
        {"StringGetPos, out, t, A", "0", "0"},
        {"StringGetPos, out, t, ", "0", "0"},
        {"StringGetPos, out, t, q", "old", "1"},
        {"StringGetPos, out, t, b,c", "old", "1"},
    });
}

TEST_F(StringCommandsTest, SearchingWithCaseSense) {
    Check(
        {
            {"StringReplace, out, t, x, -", "aXbXc", "1"},
            {"StringReplace, out, t, X, -", "a-bXc", "0"},
            {"StringGetPos, out, t, xb", "old", "1"},
            {"StringGetPos, out, t, Xc", "3", "0"},
        },
        true);
}

TEST_F(StringCommandsTest, TheOutputMayBeTheInputItself) {
    struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"StringTrimLeft, s, s, 1", "bcdef"},
        {"StringRight, s, s, 3", "def"},
        {"StringMid, s, s, 2, 2", "bc"},
        {"StringReplace, s, s, cd, [s]", "ab[s]ef"},
        {"StringLen, s, s", "6"},
    };
    for (const auto& c : cases) {
        Set("s", "abcdef");
        RunLine(c.line);
        EXPECT_EQ(c.expected, Get("s")) << c.line;
    }
}

TEST_F(StringCommandsTest, FoldingTouchesOnlyTheLettersAToZ) {
    Set("v", "x\xe9y");                     // é in the ANSI code page
    RunLine("StringGetPos, out, v, \xc9");  // É
    EXPECT_EQ("1", Get("ERRORLEVEL"));
    RunLine("StringGetPos, out, v, Y");
    EXPECT_EQ("2", Get("out"));
    // The parts outside the match keep their case.
    Set("w", "AbCd");
    RunLine("StringReplace, out, w, bc, --");
    EXPECT_EQ("A--d", Get("out"));
}

TEST_F(StringCommandsTest, ResultsAreCutAtTheLongestValue) {
    Set("big", std::string(16384, 'a'));
    RunLine("StringReplace, out, big, a, xyz");
    EXPECT_EQ("0", Get("ERRORLEVEL"));
    std::string out = Get("out");
    ASSERT_EQ(16384u, out.size());
    EXPECT_EQ("xyzaaa", out.substr(0, 6));
    RunLine("StringLen, out, big");
    EXPECT_EQ("16384", Get("out"));
    // A longer value is read as its first 16384 characters.
    Set("bigger", std::string(16390, 'b'));
    RunLine("StringLen, out, bigger");
    EXPECT_EQ("16384", Get("out"));
}

TEST_F(StringCommandsTest, OutputToTheClipboard) {
    Set("s", "hello");
    RunLine("StringLeft, Clipboard, s, 4");
    std::string text;
    ASSERT_TRUE(sim::ClipboardText(&text));
    EXPECT_EQ("hell", text);
    RunLine("StringLen, n, clipboard");
    EXPECT_EQ("4", Get("n"));
}

TEST_F(StringCommandsTest, Arithmetic) {
    struct {
        const char* start;  // nullptr: the variable does not exist
        const char* line;
        const char* expected;
    } cases[] = {
        {nullptr, "EnvAdd, v, 5", "5"},
        {"10", "EnvAdd, v, -3", "7"},
        {"2147483647", "EnvAdd, v, 1", "-2147483648"},
        {"12abc", "EnvAdd, v, 0", "12"},
        {"10", "EnvSub, v, 15", "-5"},
        {"-2147483648", "EnvSub, v, 1", "2147483647"},
        {"6", "EnvMult, v, 7", "42"},
        {"65536", "EnvMult, v, 65536", "0"},
        {"-7", "EnvDiv, v, 2", "-3"},
        {"7", "EnvDiv, v, -2", "-3"},
        {"42", "EnvDiv, v, 0", "42"},
        {"42abc", "EnvDiv, v, x", "42"},
        {"-2147483648", "EnvDiv, v, -1", "-2147483648"},
        {"-2147483648", "EnvDiv, v, 1", "-2147483648"},
        {"  +8", "EnvMult, v, 4294967297", "8"},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        if (c.start != nullptr) Set("v", c.start);
        Set("ERRORLEVEL", "unset");
        RunLine(c.line);
        EXPECT_EQ(c.expected, Get("v")) << c.line << " on " << (c.start ? c.start : "(none)");
        EXPECT_EQ("unset", Get("ERRORLEVEL")) << c.line;
    }
}

TEST_F(StringCommandsTest, IfInStringRunsTheRestOfItsLine) {
    struct {
        const char* line;
        bool runs;
    } cases[] = {
        {"IfInString, t, xb, SetEnv, ran, yes", true},
        {"IfInString, t, q, SetEnv, ran, yes", false},
        {"IfInString, t, , SetEnv, ran, yes", true},
        {"IfInString, missing, , SetEnv, ran, yes", true},
        {"IfNotInString, t, q, SetEnv, ran, yes", true},
        {"IfNotInString, t, xb, SetEnv, ran, yes", false},
        {"IfNotInString, t, , SetEnv, ran, yes", false},
        // Nested If-commands each take their own condition.
        {"IfInString, t, a, IfNotInString, t, z, IfInString, t, c, SetEnv, ran, yes", true},
        {"IfInString, t, a, IfNotInString, t, z, IfInString, t, z, SetEnv, ran, yes", false},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        Set("t", "aXbXc");
        RunLine(c.line);
        EXPECT_EQ(c.runs ? "yes" : "", Get("ran")) << c.line;
        EXPECT_EQ(c.runs ? "0" : "1", Get("ERRORLEVEL")) << c.line;
    }
    // With StringCaseSense on, bytes are compared exactly.
    ResetProgramState();
    Set("t", "aXbXc");
    RunLine("StringCaseSense, On");
    RunLine("IfInString, t, xb, SetEnv, ran, yes");
    EXPECT_EQ("", Get("ran"));
    // The command run may set ERRORLEVEL itself.
    RunLine("IfInString, t, Xb, StringGetPos, p, t, zz");
    EXPECT_EQ("1", Get("ERRORLEVEL"));
}

TEST_F(StringCommandsTest, ParameterCountIsChecked) {
    RunLine("StringMid, out, s, 2");
    EXPECT_EQ("The number of parameters is incorrect.", LastError());
}

// A seed whose first draw from the generator is `draw` (0..32767): the
// state after one step must be draw << 16, and 214013 is invertible
// modulo 2^32.
uint32_t SeedForDraw(uint32_t draw) {
    const uint32_t a = 214013u;
    uint32_t inverse = a;  // Newton's iteration doubles the correct bits
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    return ((draw << 16) - 2531011u) * inverse;
}

TEST_F(StringCommandsTest, RandomMapsTheDrawOntoTheRange) {
    struct {
        const char* line;
        uint32_t draw;
        const char* out;
    } cases[] = {
        {"Random, out, 1, 10", 0, "1"},
        {"Random, out, 1, 10", 3276, "2"},           // step 3276
        {"Random, out, 1, 10", 32767, "10"},         // the mapping gives 11: held at the maximum
        {"Random, out, 0, 100000", 12345, "12345"},  // step 1: min + the draw
        {"Random, out, 2147483640, 2147483647", 32767, "2147483647"},  // would wrap
        // Bounds the wrong way round are not swapped: count -8, step -4095.
        {"Random, out, 10, 1", 0, "10"},
        {"Random, out, 10, 1", 18467, "6"},
        {"Random, out, 10, 1", 32767, "2"},
        {"Random, out, 5, 4", 32767, "6"},           // count 0 taken as 1, step 32767
        {"Random, out, 0, 4294967295", 32767, "1"},  // the maximum wraps to -1
        // A count of 2^32 wraps to 0, taken as 1: step 32767.
        {"Random, out, -2147483648, 2147483647", 100, "-2147483648"},
        {"Random, out, -2147483648, 2147483647", 32767, "-2147483647"},
        // The count wraps to -5, step -6553: the mapping falls below the minimum.
        {"Random, out, -2147483645, 2147483645", 32767, "-2147483645"},
    };
    for (const auto& c : cases) {
        SeedGenerator(SeedForDraw(c.draw));
        RunLine(c.line);
        EXPECT_EQ(c.out, Get("out")) << c.line << " draw " << c.draw;
    }
}

TEST_F(StringCommandsTest, RandomDrawsFromTheSharedGenerator) {
    SeedGenerator(SeedForDraw(3276));
    EXPECT_EQ(3276, NextRandom());
    // Every result lies within the bounds, the topmost draws included.
    SeedGenerator(7);
    for (int i = 0; i < 5000; ++i) {
        RunLine("Random, out, 1, 10");
        int n = std::stoi(Get("out"));
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 10);
    }
}

TEST_F(StringCommandsTest, RandomAdvancesTheGeneratorByOneDraw) {
    SeedGenerator(42);
    RunLine("Random, out, 0, 40000");
    int32_t first = NextRandom();
    SeedGenerator(42);
    NextRandom();
    EXPECT_EQ(NextRandom(), first);
}

}  // namespace

namespace {

class StringScriptTest : public ScriptTest {};

TEST_F(StringScriptTest, ALoopTakesAValueApartCharacterByCharacter) {
    // Counts the commas of a value and reverses it, with IfInString jumping
    // out of an endless loop.
    Run("SetEnv, rest, a\\,b\\,c\n"
        "Repeat, 0\n"
        "StringLen, n, rest\n"
        "IfEqual, n, 0, Goto, Done\n"
        "StringLeft, c, rest, 1\n"
        "StringTrimLeft, rest, rest, 1\n"
        "SetEnv, reversed, %c%%reversed%\n"
        "IfInString, c, \\,, EnvAdd, commas, 1\n"
        "EndRepeat\n"
        "Done:\n"
        "IfNotInString, reversed, a, SetEnv, wrong, 1\n"
        "Exit\n");
    EXPECT_EQ("c,b,a", Var("reversed"));
    EXPECT_EQ("2", Var("commas"));
    EXPECT_EQ("", Var("wrong"));
    EXPECT_EQ("1", Var("ERRORLEVEL"));  // the last IfNotInString did not hold
    EXPECT_TRUE(sim::Boxes().empty());
}

}  // namespace
