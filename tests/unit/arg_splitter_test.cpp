// ArgSplitter and TrimBlanks: the worked table, call by call, and the
// consequences that callers rely on.
#include <gtest/gtest.h>

#include "lang/arg_splitter.h"
#include "lang/text.h"

namespace {

// Drives ArgSplitter over whole script lines the way a caller does: each Example holds one line
// and the calls made on it in turn, and the position left by one call is where the next one
// starts. Every call is checked for its text, the position it leaves and its return value.
// Separate tests cover a buffer too small for the argument and the trimming of blanks.
struct Call {
    char delimiter;
    const char* expected;
    // Counts from the start of the line and lies behind the consumed delimiter: "MsgBox," gives 7,
    // and the blank before "4" is left for the next call to drop.
    int32_t posAfter;
    // True when the line ended before the delimiter was met; a kRestOfLine call looks for none and
    // expects false.
    bool notFound;
};

struct Example {
    const char* line;
    std::vector<Call> calls;
};

TEST(ArgSplitter, WorkedExamples) {
    const Example examples[] = {
        {"MsgBox, 4, Question, Save changes, then exit?",
         {{',', "MsgBox", 7, false},
          {',', "4", 10, false},
          {',', "Question", 20, false},
          {kRestOfLine, "Save changes, then exit?", 45, false}}},
        {"Run, notepad.exe",
         {{',', "Run", 4, false}, {',', "notepad.exe", 16, true}, {',', "", 16, true}}},
        {"FileAppend, a\\,b,c.txt",
         {{',', "FileAppend", 11, false},
          {',', "a,b", 17, false},
          {kRestOfLine, "c.txt", 22, false}}},
        {"SetEnv, p, D:\\\\temp\\, old\\tx",
         {{',', "SetEnv", 7, false},
          {',', "p", 10, false},
          {kRestOfLine, "D:\\temp, old\tx", 28, false}}},
        {"Send, \\tHello\\t", {{',', "Send", 5, false}, {kRestOfLine, "Hello", 15, false}}},
        {"Return", {{',', "Return", 6, true}}},
        {"", {{',', "", 0, true}, {kRestOfLine, "", 0, false}}},
        {" \t ", {{kRestOfLine, "", 3, false}}},
        {"\\\\,x", {{',', "\\", 3, false}, {',', "x", 4, true}}},
        {"a\\\\\\,b", {{',', "a\\,b", 6, true}}},
        {"a,,,b",
         {{',', "a", 2, false}, {',', "", 3, false}, {',', "", 4, false}, {',', "b", 5, true}}},
        {"x\\", {{kRestOfLine, "x", 2, false}}},
        {"\\q\\%\\n", {{kRestOfLine, "q%\n", 6, false}}},  // a line feed is no blank
        {"a, b \\, c , d", {{kRestOfLine, "a, b , c , d", 13, false}}},
    };
    for (const Example& example : examples) {
        // Lives outside the loop over the calls, since ArgSplitter both reads and advances it.
        int32_t pos = 0;
        for (size_t i = 0; i < example.calls.size(); ++i) {
            const Call& call = example.calls[i];
            char out[kScratchSize];
            bool notFound = ArgSplitter(call.delimiter, example.line, out, pos);
            SCOPED_TRACE(::testing::Message() << "line [" << example.line << "] call " << i);
            EXPECT_STREQ(call.expected, out);
            EXPECT_EQ(call.posAfter, pos);
            EXPECT_EQ(call.notFound, notFound);
        }
    }
}

TEST(ArgSplitter, NeverWritesPastASmallBuffer) {
    char out[5];
    out[4] = 'Z';
    int32_t pos = 0;
    // The size passed is 4, so three letters and the terminator fit, and out[4] stays behind the
    // buffer as a guard.
    ArgSplitter(kRestOfLine, "abcdefgh", out, sizeof out - 1, pos);
    EXPECT_STREQ("abc", out);
    EXPECT_EQ('Z', out[4]);
    EXPECT_EQ(8, pos);  // the whole argument is consumed even when cut
}

TEST(TrimBlanks, RemovesSpacesAndTabsAtBothEndsOnly) {
    const char* cases[][2] = {
        {"  a b\t", "a b"},         {"\t\t", ""},       {"", ""}, {"x", "x"},
        {" \tx \t y\t ", "x \t y"}, {"\na\n", "\na\n"},  // line feeds are not blanks
    };
    for (const auto& c : cases) {
        char text[32];
        // TrimBlanks edits in place, so it needs a writable copy of the literal.
        CopyText(text, c[0]);
        TrimBlanks(text);
        EXPECT_STREQ(c[1], text) << "[" << c[0] << "]";
    }
}

}  // namespace
