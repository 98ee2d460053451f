// The block map on its own: which lines open, close and continue blocks,
// where a failed condition and an ended branch go on, and the scripts
// whose braces do not pair.
#include "lang/block_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/command_table.h"

namespace {

// Checks the block map in two stages: ReadBlockLine classifies each line by itself, then
// PairBlocks links the braces of the whole list. MapOf runs both for the tests that look at
// targets or problems. Targets count lines from 1. A positive skip is the line to go on at when a
// condition fails, a negative one names the Else line to enter, and 0 means there is no condition.
// An exit of 0 lets the next line follow; otherwise it names the line where the ended branch goes
// on.
struct Map {
    std::vector<BlockLine> lines;
    std::vector<BlockProblem> problems;  // reading problems first, then pairing ones
};

// Reads all lines before pairing, since PairBlocks works on the finished list. A line with an
// error stays in it, which keeps the later lines at their numbers.
Map MapOf(const std::vector<std::string>& texts) {
    Map map;
    for (size_t i = 0; i < texts.size(); ++i) {
        BlockLine line;
        int32_t offset = 0;
        BlockError error = ReadBlockLine(texts[i].c_str(), line, &offset);
        if (error != BlockError::None) map.problems.push_back({error, int32_t(i + 1), offset});
        map.lines.push_back(line);
    }
    BlockProblem found[8];
    int32_t count = PairBlocks(map.lines.data(), int32_t(map.lines.size()), found, 8);
    // The count may exceed the 8 problems there was room for, so the copy stops at whichever is
    // smaller.
    for (int32_t i = 0; i < count && i < 8; ++i)
        map.problems.push_back(found[i]);
    return map;
}

// The brace counts only where a condition's command stands. After IfEqual and IfWinExist that is
// behind two parameters, so a brace one comma early is still a parameter.
TEST(BlockMapTest, OnlyAnIfCommandWhoseCommandIsExactlyABraceOpensABlock) {
    struct {
        const char* text;
        bool opens;
    } cases[] = {
        {"IfWinExist, Untitled - Notepad, , {", true},
        {"IfEqual, a, 1, {", true},
        {"ifequal,a,1,{", true},
        {"IfExist, C:\\\\x.txt,\t{", true},
        {"IfMsgBox, YES, {", true},
        {"IfInString, v, abc, {", true},
        {"IfEqual, a, 1, IfEqual, b, 2, {", true},  // both conditions guard it
        {"IfEqual, a, \\,, {", true},               // an escaped comma is part of the value
        {"IfEqual, a, 1 {", false},                 // a comma is missing
        {"IfEqual, a, 1, { x", false},              // more than the brace
        {"IfEqual, a, 1, \\{", false},              // an escaped brace is not written "{"
        {"IfEqual, a, 1, %open%", false},           // never from what a variable holds
        {"IfEqual, a, 1, Send, {", false},          // Send's argument, not the command
        {"IfEqual, a, 1, IfEqual, b, {", false},    // the inner condition lacks its value
        {"Send, {", false},
        {"SetEnv, x, {", false},
        {"IfWinExist, Untitled - Notepad, {", false},  // the text is "{"; no command follows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.opens, CommandOpensBlock(c.text, 0)) << c.text;
        BlockLine line;
        int32_t offset;
        EXPECT_EQ(BlockError::None, ReadBlockLine(c.text, line, &offset)) << c.text;
        EXPECT_EQ(c.opens ? BlockKind::Open : BlockKind::Plain, line.kind) << c.text;
    }
}

// Compares IsIfCommand with the names in the table, so an If-command that is in the table but not
// known as one fails here.
TEST(BlockMapTest, EveryIfCommandOfTheListIsKnownAsOne) {
    int32_t ifs = 0;
    for (int32_t id = 0; id < kCommandCount; ++id) {
        std::string name = kCommandTable[id].name();
        bool looksLikeIf = name.size() > 2 && (name[0] == 'I' || name[0] == 'i') &&
                           (name[1] == 'F' || name[1] == 'f');
        EXPECT_EQ(looksLikeIf, IsIfCommand(id)) << name;
        ifs += IsIfCommand(id);
    }
    // A floor on the count, so that the loop cannot pass merely because the table holds few or no
    // If-commands.
    EXPECT_GE(ifs, 15);
    EXPECT_TRUE(IsIfCommand(Cmd::IfWinExist));
    EXPECT_FALSE(IsIfCommand(Cmd::Goto));
    // Valid ids run from 0 to kCommandCount - 1; one step outside either end must answer false.
    EXPECT_FALSE(IsIfCommand(-1));
    EXPECT_FALSE(IsIfCommand(kCommandCount));
}

TEST(BlockMapTest, IfWithoutElseSkipsToTheLineAfterItsBrace) {
    Map map = MapOf({"IfEqual, a, 1, {", "Send, x", "Send, y", "}", "Send, z"});
    ASSERT_TRUE(map.problems.empty());
    EXPECT_EQ(BlockKind::Open, map.lines[0].kind);
    EXPECT_EQ(5, map.lines[0].skip);
    EXPECT_EQ(BlockKind::Close, map.lines[3].kind);
    EXPECT_EQ(0, map.lines[3].exit);  // the branch ends and the next line follows
    for (int i : {1, 2, 4})
        EXPECT_EQ(BlockKind::Plain, map.lines[i].kind);
}

TEST(BlockMapTest, ElseOnTheBraceLineOrTheNextLine) {
    for (bool sameLine : {true, false}) {
        std::vector<std::string> texts = {"IfWinExist, Untitled - Notepad, , {",
                                          "WinActivate, Untitled - Notepad"};
        if (sameLine) {
            texts.push_back("} Else {");
        } else {
            texts.push_back("}");
            texts.push_back("else{");
        }
        texts.push_back("Run, notepad.exe");
        texts.push_back("}");
        texts.push_back("Exit");
        Map map = MapOf(texts);
        ASSERT_TRUE(map.problems.empty()) << sameLine;
        const int32_t elseLine = sameLine ? 3 : 4;
        const int32_t end = sameLine ? 6 : 7;
        EXPECT_EQ(-elseLine, map.lines[0].skip);  // a failed condition enters the Else
        EXPECT_EQ(end, map.lines[2].exit);        // the first branch's end skips the Else
        EXPECT_EQ(end, map.lines[elseLine - 1].exit);
        EXPECT_EQ(0, map.lines[elseLine - 1].skip);  // a plain Else has no condition
        EXPECT_FALSE(map.lines[elseLine - 1].branchIf);
        EXPECT_EQ(0, map.lines[end - 2].exit);
        const std::string& elseText = texts[size_t(elseLine - 1)];
        // branchAt is the offset of what follows the word Else: 7 in "} Else {" and 4 in "else{".
        EXPECT_EQ('{', elseText[map.lines[elseLine - 1].branchAt]);
    }
}

// Failed conditions walk the chain by their skips, from 1 to 3 to 6 to 8. A branch that ran leaves
// by its exit instead, straight to 11, so no later condition is tested.
TEST(BlockMapTest, ElseIfChainsGoFromConditionToCondition) {
    Map map = MapOf({
        "IfEqual, a, 1, {",         // 1
        "Send, one",                // 2
        "} Else IfEqual, a, 2, {",  // 3
        "Send, two",                // 4
        "}",                        // 5
        "ELSE IfGreater, a, 9, {",  // 6
        "Send, many",               // 7
        "} Else {",                 // 8
        "Send, other",              // 9
        "}",                        // 10
        "Send, after",              // 11
    });
    ASSERT_TRUE(map.problems.empty());
    EXPECT_EQ(-3, map.lines[0].skip);
    EXPECT_EQ(-6, map.lines[2].skip);
    EXPECT_EQ(-8, map.lines[5].skip);
    EXPECT_EQ(0, map.lines[7].skip);
    for (int32_t closer : {3, 5, 6, 8})
        EXPECT_EQ(11, map.lines[closer - 1].exit) << closer;
    EXPECT_EQ(0, map.lines[9].exit);
    EXPECT_TRUE(map.lines[2].branchIf);
    EXPECT_TRUE(map.lines[5].branchIf);
    // The text from branchAt on is the whole inner If-command, starting at 7 here and at 5 in the
    // line without a brace.
    EXPECT_EQ(std::string("IfEqual, a, 2, {"),
              std::string("} Else IfEqual, a, 2, {").substr(map.lines[2].branchAt));
    EXPECT_EQ(std::string("IfGreater, a, 9, {"),
              std::string("ELSE IfGreater, a, 9, {").substr(map.lines[5].branchAt));
}

TEST(BlockMapTest, NestedBlocksPairInnermostFirst) {
    Map map = MapOf({
        "IfEqual, a, 1, {",  // 1
        "IfEqual, b, 1, {",  // 2
        "Send, ab",          // 3
        "} Else {",          // 4
        "Send, a",           // 5
        "}",                 // 6
        "Repeat, 2",         // 7
        "IfEqual, c, 1, {",  // 8
        "}",                 // 9
        "EndRepeat",         // 10
        "} Else {",          // 11
        "IfEqual, b, 1, {",  // 12
        "Send, b",           // 13
        "}",                 // 14
        "}",                 // 15
        "Exit",              // 16
    });
    ASSERT_TRUE(map.problems.empty());
    EXPECT_EQ(-11, map.lines[0].skip);
    EXPECT_EQ(16, map.lines[10].exit);
    EXPECT_EQ(-4, map.lines[1].skip);
    EXPECT_EQ(7, map.lines[3].exit);
    EXPECT_EQ(10, map.lines[7].skip);  // an empty block
    EXPECT_EQ(15, map.lines[11].skip);
    EXPECT_EQ(0, map.lines[13].exit);
    EXPECT_EQ(0, map.lines[14].exit);
}

TEST(BlockMapTest, ABlockAtTheEndSkipsPastTheLastLine) {
    Map map = MapOf({"IfEqual, a, 1, {", "Send, x", "}"});
    ASSERT_TRUE(map.problems.empty());
    EXPECT_EQ(4, map.lines[0].skip);  // no such line: the script ends
}

// Each text is a script by itself, so a brace read by mistake would also show up among the
// problems.
TEST(BlockMapTest, LinesThatOnlyLookLikeBracesStayPlain) {
    for (const char* text :
         {"}:", "Else:", "ElseIf, a", "Elsewhere, x", "{x", "Send, }", "SetEnv, x, Else {"}) {
        Map map = MapOf({text});
        EXPECT_TRUE(map.problems.empty()) << text;
        EXPECT_EQ(BlockKind::Plain, map.lines[0].kind) << text;
    }
}

// Only the first problem is compared. Its index counts lines from 1, its offset characters from 0:
// in "}  Send, x" the text starts at 3, behind the brace and two spaces, and in "} Else Send, x"
// the Else is at 2.
TEST(BlockMapTest, BracesThatDoNotPairAreFoundWithTheirLine) {
    struct {
        std::vector<std::string> texts;
        BlockError error;
        int32_t index;
        int32_t offset;
    } cases[] = {
        {{"Send, x", "}"}, BlockError::UnpairedClose, 2, 0},
        {{"IfEqual, a, 1, {", "Send, x"}, BlockError::UnpairedOpen, 1, 0},
        {{"IfEqual, a, 1, {", "IfEqual, b, 1, {", "}"}, BlockError::UnpairedOpen, 1, 0},
        {{"IfEqual, a, 1, {", "}", "}"}, BlockError::UnpairedClose, 3, 0},
        {{"Else {", "}"}, BlockError::ElseWithoutIf, 1, 0},
        {{"IfEqual, a, 1, {", "}", "Send, x", "Else {", "}"}, BlockError::ElseWithoutIf, 4, 0},
        {{"IfEqual, a, 1, {", "} Else {", "} Else {", "}"}, BlockError::ElseWithoutIf, 3, 0},
        {{"IfEqual, a, 1, {", "} Else {", "}", "Else {", "}"}, BlockError::ElseWithoutIf, 4, 0},
        {{"IfEqual, a, 1, {", "} Else Send, x", "}"}, BlockError::BadElse, 2, 2},
        {{"IfEqual, a, 1, {", "}", "Else", "}"}, BlockError::BadElse, 3, 0},
        {{"IfEqual, a, 1, {", "} Else IfEqual, b, 1", "}"}, BlockError::BadElse, 2, 2},
        {{"IfEqual, a, 1, {", "}  Send, x"}, BlockError::TextAfterClose, 2, 3},
        {{"{", "Send, x", "}"}, BlockError::LoneOpen, 1, 0},
    };
    for (const auto& c : cases) {
        Map map = MapOf(c.texts);
        std::string script;
        for (const std::string& t : c.texts)
            script += t + " | ";
        ASSERT_FALSE(map.problems.empty()) << script;
        EXPECT_EQ(c.error, map.problems[0].error) << script;
        EXPECT_EQ(c.index, map.problems[0].index) << script;
        EXPECT_EQ(c.offset, map.problems[0].offset) << script;
    }
}

TEST(BlockMapTest, OneMisreadLineDoesNotUnpairTheRest) {
    // The mistaken Else still opens a branch, so the "}" after it pairs.
    Map map = MapOf({"IfEqual, a, 1, {", "} Else Send, x", "Send, y", "}"});
    ASSERT_EQ(1u, map.problems.size());
    EXPECT_EQ(BlockError::BadElse, map.problems[0].error);
}

// Three lone closes with room for one: the return value counts all three while the array keeps the
// first, so a caller must bound its reads by its own room, as MapOf does.
TEST(BlockMapTest, ProblemsBeyondTheRoomAreCounted) {
    std::vector<BlockLine> lines(3);
    int32_t offset;
    for (BlockLine& line : lines)
        ReadBlockLine("}", line, &offset);
    BlockProblem one[1];
    EXPECT_EQ(3, PairBlocks(lines.data(), 3, one, 1));
    EXPECT_EQ(1, one[0].index);
}

}  // namespace
