// Blocks run as whole scripts on the sim: which branch runs, jumps into,
// out of and across blocks, loops and subroutines around and inside them,
// the lines shown, and scripts refused at load because their braces do
// not pair.
#include <string>
#include <vector>

#include "script_runner.h"

namespace {

using LineList = std::vector<int32_t>;

// Runs complete scripts on the sim and judges them by what they leave behind: variables, the lines
// shown, error boxes and branch events. Where a script appends a piece to a variable at each stop,
// the final text spells the path control took, so tests with several cases reset the program state
// before each run. A test that wants branch events calls WatchBranches before Run, and TearDown
// removes the sink afterwards.
class BlocksTest : public ScriptTest {
  protected:
    void TearDown() override { sim::SetTraceSink(nullptr); }
    // Records the trace's branch events ("LINE: its block runs" or "... is
    // skipped") from now on.
    static std::vector<std::string>& Branches() {
        // Static because the sink's lambda captures nothing and reaches the list through this
        // function. The list therefore outlives a test, and WatchBranches has to empty it.
        static std::vector<std::string> branches;
        return branches;
    }
    // Clearing first lets one test watch several runs in turn, each with its own events. Trace
    // kinds other than "branch" are dropped.
    void WatchBranches() {
        Branches().clear();
        sim::SetTraceSink([](const char* kind, const std::string& text) {
            if (std::string(kind) == "branch") Branches().push_back(text);
        });
    }
};

// A chain of If, Else If and Else: each value of `a` runs one branch only.
const char kChain[] =
    "IfEqual, a, 1, {\n"               // 1
    "    SetEnv, path, %path%one\n"    // 2
    "} Else IfEqual, a, 2, {\n"        // 3
    "    SetEnv, path, %path%two\n"    // 4
    "}\n"                              // 5
    "Else IfGreater, a, %big%, {\n"    // 6
    "    SetEnv, path, %path%many\n"   // 7
    "} Else {\n"                       // 8
    "    SetEnv, path, %path%other\n"  // 9
    "}\n"                              // 10
    "SetEnv, path, %path%.\n";         // 11

TEST_F(BlocksTest, AChainRunsTheFirstBranchWhoseConditionHolds) {
    struct {
        const char* a;
        const char* path;
        LineList lines;
    } cases[] = {
        {"1", "one.", {1, 2, 3, 11}},
        {"2", "two.", {1, 3, 4, 5, 11}},
        {"12", "many.", {1, 3, 6, 7, 8, 11}},
        {"5", "other.", {1, 3, 6, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        StoreVariable("a", c.a);
        StoreVariable("big", "9");
        Run(kChain);
        EXPECT_EQ(c.path, Var("path")) << c.a;
        EXPECT_EQ(c.lines, Lines()) << c.a;  // every "}" and Else line reached is shown
        EXPECT_TRUE(sim::Boxes().empty()) << c.a;
    }
}

TEST_F(BlocksTest, TheNotepadOrRunExampleTakesTheBranchTheDesktopCallsFor) {
    const char script[] =
        "IfWinExist, Untitled - Notepad, , {\n"
        "    WinActivate, Untitled - Notepad\n"
        "    SetEnv, did, activate\n"
        "} Else {\n"
        "    Run, notepad.exe\n"
        "    WinWait, Untitled - Notepad, , 10\n"
        "    SetEnv, did, run%ERRORLEVEL%\n"
        "}\n";
    for (bool open : {true, false}) {
        ResetProgramState();
        if (open) sim::AddWindow("Notepad", "Untitled - Notepad");
        // The program is known in both passes, so an empty Started list comes from the branch
        // taken and not from a missing program.
        sim::AddProgram("notepad", 0, 100000, "Untitled - Notepad");
        WatchBranches();
        Run(script);
        EXPECT_EQ(open ? "activate" : "run0", Var("did"));
        EXPECT_EQ(open ? 0u : 1u, sim::Started().size());
        if (open) {
            EXPECT_EQ((std::vector<std::string>{"1: its block runs"}), Branches());
        } else {
            EXPECT_EQ((std::vector<std::string>{"1: its block is skipped", "4: its block runs"}),
                      Branches());
        }
    }
}

// The first line holds two conditions and one block, and its Else answers for both: a=1, b=0 fails
// at the second condition, a=0, b=2 at the first. The inner block is then passed over even with
// c=3.
TEST_F(BlocksTest, BlocksNestAndOneLineNestingGuardsWithEveryCondition) {
    const char script[] =
        "IfEqual, a, 1, IfEqual, b, 2, {\n"
        "    SetEnv, both, yes\n"
        "    IfEqual, c, 3, {\n"
        "        SetEnv, all, yes\n"
        "    }\n"
        "} Else {\n"
        "    SetEnv, both, no\n"
        "}\n";
    struct {
        const char *a, *b, *c, *both, *all;
    } cases[] = {
        {"1", "2", "3", "yes", "yes"},
        {"1", "2", "0", "yes", ""},
        {"1", "0", "3", "no", ""},
        {"0", "2", "3", "no", ""},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        StoreVariable("a", c.a);
        StoreVariable("b", c.b);
        StoreVariable("c", c.c);
        Run(script);
        EXPECT_EQ(c.both, Var("both")) << c.a << c.b << c.c;
        EXPECT_EQ(c.all, Var("all")) << c.a << c.b << c.c;
    }
}

// The end of a branch does not depend on its If having run, so a block entered by Goto ends like
// any other. In the third script `a` is unset and equals the empty value, which starts the first
// block; the jump then passes over the comparison with z.
TEST_F(BlocksTest, GotoJumpsIntoOutOfAndAcrossBlocks) {
    struct {
        const char* script;
        const char* path;
    } cases[] = {
        // Into the first branch: its "} Else {" then skips the Else.
        {"Goto, inside\nIfEqual, a, 1, {\nSetEnv, path, %path%t\ninside:\nSetEnv, path, "
         "%path%i\n} Else {\nSetEnv, path, %path%e\n}\nSetEnv, path, %path%.\n",
         "i."},
        // Into the Else branch: its "}" goes on below.
        {"Goto, inside\nIfEqual, a, 1, {\nSetEnv, path, %path%t\n} Else {\ninside:\nSetEnv, "
         "path, %path%e\n}\nSetEnv, path, %path%.\n",
         "e."},
        // Out of a block and into another one.
        {"IfEqual, a, , {\nSetEnv, path, %path%1\nGoto, other\nSetEnv, path, %path%x\n}\n"
         "IfEqual, a, z, {\nother:\nSetEnv, path, %path%2\n} Else {\nSetEnv, path, %path%y\n}\n",
         "12"},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        Run(c.script);
        EXPECT_EQ(c.path, Var("path")) << c.script;
        EXPECT_TRUE(sim::Boxes().empty()) << c.script;
    }
}

TEST_F(BlocksTest, LoopsHoldBlocksAndBlocksHoldLoops) {
    // A retry loop: three tries, the second one finds the file.
    Run("SetEnv, tries, 0\n"
        "Repeat, 3\n"
        "    EnvAdd, tries, 1\n"
        "    IfEqual, tries, 2, {\n"
        "        SetEnv, found, %tries%\n"
        "        IfEqual, mode, loop, {\n"
        "            Repeat, 2\n"
        "                SetEnv, inner, %inner%x\n"
        "            EndRepeat\n"
        "        }\n"
        "    } Else {\n"
        "        SetEnv, missed, %missed%m\n"
        "    }\n"
        "EndRepeat\n");
    EXPECT_EQ("3", Var("tries"));
    EXPECT_EQ("2", Var("found"));
    EXPECT_EQ("mm", Var("missed"));
    EXPECT_EQ("", Var("inner"));
    EXPECT_TRUE(sim::Boxes().empty());

    // The mode is stored after the reset, which would clear it. Now a block surrounds the loop:
    // inner is empty, x and xx as the three passes begin, so the inner block runs on the third
    // only, before the last x is added.
    ResetProgramState();
    StoreVariable("mode", "loop");
    Run("IfEqual, mode, loop, {\nRepeat, 3\nIfEqual, inner, xx, {\nSetEnv, two, %inner%\n}\n"
        "SetEnv, inner, %inner%x\nEndRepeat\n}\n");
    EXPECT_EQ("xxx", Var("inner"));
    EXPECT_EQ("xx", Var("two"));
}

// The subroutine leaves its block without passing the "}", and the caller resumes inside another
// block. The variable back copies path right after the Gosub, so "s" shows that the line after the
// subroutine's block was not run.
TEST_F(BlocksTest, GosubAndReturnWorkInsideBlocks) {
    Run("IfEqual, a, , {\n"
        "    Gosub, sub\n"
        "    SetEnv, back, %path%\n"
        "}\n"
        "Exit\n"
        "sub:\n"
        "IfEqual, a, , {\n"
        "    SetEnv, path, %path%s\n"
        "    Return\n"  // returns from inside the block
        "}\n"
        "SetEnv, path, %path%never\n"
        "Return\n");
    EXPECT_EQ("s", Var("back"));
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(BlocksTest, AnAdlibSubroutineBetweenAFailedConditionAndItsElseKeepsTheWay) {
    // Line 4 fails in the tick that activates the window; the adlib line's
    // subroutine runs next, and its Return leads into the Else.
    platform::Window other = sim::AddWindow("Other", "Other");
    sim::AddWindow("Notepad", "Untitled - Notepad");
    sim::SetForeground(other);
    // Two lines a tick let WinActivate and the failing If share one tick, which puts the
    // subroutine between the condition and its Else.
    Run("SetWinDelay, 0\n"
        "SetBatchLines, 2\n"
        "WinActivate, Untitled - Notepad\n"
        "IfEqual, a, 1, {\n"
        "SetEnv, path, %path%t\n"
        "} Else {\n"
        "SetEnv, path, %path%e\n"
        "}\n"
        "Exit\n"
        "sub:\n"
        "SetEnv, path, %path%s\n"
        "Return\n"
        "[ADLIB]\n"
        "Untitled, , Gosub, sub\n");
    EXPECT_EQ("se", Var("path"));
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(BlocksTest, ABraceLineCostsOneLineOfTheBatch) {
    // With the default one line a tick, the "}" takes a tick of its own.
    Run("IfEqual, a, , {\nSetEnv, x, 1\n}\nSetEnv, y, 1\n");
    std::vector<LineRun> shown = LinesShown();
    // Stops the test if a line is missing, since the checks below index up to shown[3].
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ(3, shown[2].line);
    EXPECT_LT(shown[1].time, shown[2].time);
    EXPECT_LT(shown[2].time, shown[3].time);
}

// Braces are paired from the script's own text, so this loads although no "}" follows. The unset
// `a` equals the empty value, so the expanded "{" is run as a command, and the error stops the
// script before x is set.
TEST_F(BlocksTest, WhatAVariableHoldsNeverOpensABlock) {
    StoreVariable("open", "{");
    Run("IfEqual, a, , %open%\nSetEnv, x, 1\n");
    EXPECT_EQ("Unknown command.", LastError());
    EXPECT_EQ("", Var("x"));
}

// Sleep keeps the script running while the adlib line's window is in front. The condition holds,
// so the brace is reached and taken as a command; in the main part the same open block would be
// refused at load.
TEST_F(BlocksTest, AnAdlibLineOpensNoBlock) {
    sim::SetForeground(sim::AddWindow("Notepad", "Untitled - Notepad"));
    Run("Sleep, 100\n[ADLIB]\nUntitled, , IfEqual, a, , {\n");
    EXPECT_EQ("Unknown command.", LastError());
}

TEST_F(BlocksTest, BracesThatDoNotPairAreRefusedBeforeAnyLineRuns) {
    struct {
        const char* script;
        int32_t line;
        const char* error;
    } cases[] = {
        {"SetEnv, x, 1\n\nIfEqual, x, 1, {\nSetEnv, y, 1\n", 2, "This block has no } to close it."},
        {"SetEnv, x, 1\n}\n", 2, "This } closes no block."},
        {"IfEqual, x, 1 {\nSetEnv, y, 1\n}\n", 3, "This } closes no block."},
        {"Else {\n}\n", 1, "This Else follows no } of an If-command's block."},
        {"IfEqual, x, 1, {\n} Else Exit\n}\n", 2,
         "Else must be followed by { or by an If-command whose command is {."},
        {"IfEqual, x, 1, {\n} ; done\n", 2, "Only Else may follow } on its line."},
        {"{\n}\n", 1, "A block opens only as the command { at the end of an If-command's line."},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        Run(c.script);
        ASSERT_EQ(1u, sim::Boxes().size()) << c.script;
        EXPECT_EQ("Parvel Error", sim::Boxes()[0].caption);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // box text begins with the line number.
        EXPECT_EQ(0u, sim::Boxes()[0].text.rfind("Line " + std::to_string(c.line) + ":\n", 0))
            << sim::Boxes()[0].text;
        EXPECT_EQ(c.error, LastError()) << c.script;
        EXPECT_EQ("", Var("x")) << c.script;  // nothing ran
        EXPECT_EQ(kExitFailure, programRecord.ExitCode) << c.script;
    }
}

}  // namespace
