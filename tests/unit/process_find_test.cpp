// ProcessExist, ProcessWait, ProcessWaitClose, ProcessClose and ClipWait,
// StringGetField and the built-in names A_TICKCOUNT and A_NOW, on the sim.
#include <stdlib.h>

#include <string>

#include "platform/environment.h"
#include "script_runner.h"

namespace {

class ProcessFindTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        sim::AddProgram("editor", 0, 60000, "Editor");
        sim::AddProgram("setup", 5, 1500);
    }
    // A fresh program and desktop for a further run of the same test.
    void Fresh() {
        scriptStore.ClearStore();
        ResetProgramState();
    }
};

TEST_F(ProcessFindTest, ProcessExistFindsANameWithOrWithoutExeInAnyCase) {
    uint32_t id = sim::AddProcess("Notepad.exe");
    struct Case {
        const char* nameOrId;
        bool found;
    } cases[] = {
        {"notepad", true},     {"NOTEPAD.EXE", true}, {"Notepad.exe", true},
        {"notepad.ex", false}, {"note", false},       {"notepad.exe.exe", false},
        {"", false},           {"0", false},          {"99999999999", false},
    };
    for (const Case& c : cases) {
        RunLine(std::string("ProcessExist, ") + c.nameOrId);
        EXPECT_EQ(c.found ? std::to_string(id) : "0", Var("ERRORLEVEL")) << c.nameOrId;
    }
    RunLine("ProcessExist, " + std::to_string(id));
    EXPECT_EQ(std::to_string(id), Var("ERRORLEVEL"));
    sim::EndSimProcess(id);
    RunLine("ProcessExist, " + std::to_string(id));
    EXPECT_EQ("0", Var("ERRORLEVEL"));
    // The program finds itself.
    RunLine("ProcessExist, parvel");
    EXPECT_EQ(std::to_string(sim::kOwnProcessId), Var("ERRORLEVEL"));
}

TEST_F(ProcessFindTest, ProcessWaitAndWaitCloseLookOnEveryTickUntilTheTimeOut) {
    Run("ProcessWait, setup.exe, 1\n"
        "SetEnv, before, %ERRORLEVEL%\n"
        "Run, setup.exe\n"
        "ProcessWait, SETUP, 1\n"
        "SetEnv, started, %ERRORLEVEL%\n"
        "ProcessWaitClose, setup, 1\n"
        "SetEnv, early, %ERRORLEVEL%\n"
        "SetEnv, early_at, %A_TICKCOUNT%\n"
        "ProcessWaitClose, setup.exe\n"
        "SetEnv, closed, %ERRORLEVEL%\n"
        "SetEnv, closed_at, %A_TICKCOUNT%\n");
    EXPECT_EQ("1", Var("before"));
    EXPECT_EQ("0", Var("started"));
    EXPECT_EQ("1", Var("early"));
    EXPECT_EQ("0", Var("closed"));
    // The program ends 1500 ms after its start; the wait sees it within a tick.
    int64_t earlyAt = atoll(Var("early_at").c_str());
    int64_t closedAt = atoll(Var("closed_at").c_str());
    EXPECT_GE(earlyAt, 2000);
    EXPECT_LE(closedAt - earlyAt, 600);
    EXPECT_GE(closedAt, 2500);
}

TEST_F(ProcessFindTest, ProcessCloseAsksTheWindowFirstAndForcesAStubbornOne) {
    Run("Run, editor.exe\n"
        "ProcessClose, editor\n"
        "SetEnv, polite, %ERRORLEVEL%\n");
    EXPECT_NE("0", Var("polite"));
    EXPECT_TRUE(sim::ForceClosed().empty());
    EXPECT_EQ(nullptr, platform::FindTopWindow(nullptr, "Editor"));

    Fresh();
    sim::AddProgram("editor", 0, 60000, "Editor");
    sim::At(150, [] { sim::SetStubborn(platform::FindTopWindow(nullptr, "Editor"), true); });
    Run("Run, editor.exe\n"
        "Sleep, 300\n"
        "SetEnv, before, %A_TICKCOUNT%\n"
        "ProcessClose, editor.exe\n"
        "SetEnv, forced, %ERRORLEVEL%\n"
        "SetEnv, took, %A_TICKCOUNT%\n"
        "EnvSub, took, %before%\n"
        "ProcessExist, editor\n");
    EXPECT_NE("0", Var("forced"));
    EXPECT_EQ("0", Var("ERRORLEVEL"));
    EXPECT_EQ(1u, sim::ForceClosed().size());
    EXPECT_GE(atoi(Var("took").c_str()), 2000);  // the bound of the close request
}

TEST_F(ProcessFindTest, ProcessCloseNeverEndsTheProgramItselfNorWhatIsNotRunning) {
    Run("SetEnv, before, %A_TICKCOUNT%\n"
        "ProcessClose, parvel.exe\n"
        "SetEnv, self, %ERRORLEVEL%\n"
        "ProcessClose, nosuchprogram\n"
        "SetEnv, none, %ERRORLEVEL%\n"
        "SetEnv, took, %A_TICKCOUNT%\n"
        "EnvSub, took, %before%\n");
    EXPECT_EQ("0", Var("self"));
    EXPECT_EQ("0", Var("none"));
    EXPECT_LT(atoi(Var("took").c_str()), 200);  // a tick a line, no pause of WinDelay
}

TEST_F(ProcessFindTest, ClipWaitWaitsForTextThatIsNotEmpty) {
    struct Case {
        const char* what;
        const char* wait;
        uint64_t textAt;  // when another program puts text there; 0: never
        const char* text;
        const char* level;
        int tookAtLeast;
        int tookBelow;
    } cases[] = {
        {"text comes", "ClipWait, 3", 400, "copied", "0", 300, 500},
        {"no time given: one second", "ClipWait", 400, "copied", "0", 300, 500},
        {"zero seconds: one second", "ClipWait, 0", 1500, "copied", "1", 1000, 1200},
        {"empty text is no text", "ClipWait, 2", 100, "", "1", 2000, 2200},
        {"never", "ClipWait, 1", 0, "", "1", 1000, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        std::string text = c.text;
        if (c.textAt != 0) sim::At(c.textAt, [text] { sim::SetClipboardText(text.c_str()); });
        Run(std::string("SetEnv, clipboard,\n"
                        "SetEnv, before, %A_TICKCOUNT%\n") +
            c.wait +
            "\n"
            "SetEnv, level, %ERRORLEVEL%\n"
            "SetEnv, took, %A_TICKCOUNT%\n"
            "EnvSub, took, %before%\n");
        EXPECT_EQ(c.level, Var("level"));
        EXPECT_GE(atoi(Var("took").c_str()), c.tookAtLeast);
        EXPECT_LT(atoi(Var("took").c_str()), c.tookBelow);
    }
    // A held clipboard announces text it will not give: the wait goes on.
    Fresh();
    sim::SetClipboardText("held");
    sim::HoldClipboard(true);
    sim::At(700, [] { sim::HoldClipboard(false); });
    Run("ClipWait, 2\nSetEnv, level, %ERRORLEVEL%\nSetEnv, at, %A_TICKCOUNT%\n");
    EXPECT_EQ("0", Var("level"));
    EXPECT_GE(atoi(Var("at").c_str()), 700);
}

TEST_F(ProcessFindTest, StringGetFieldCases) {
    struct Case {
        const char* input;
        const char* n;
        const char* separators;
        const char* field;  // null: ERRORLEVEL 1, the output kept
    } cases[] = {
        {"a,b,c", "1", "\\,", "a"},
        {"a,b,c", "3", "\\,", "c"},
        {"a,b,c", "4", "\\,", nullptr},
        {"a,,c", "2", "\\,", ""},
        {"a,b,", "3", "\\,", ""},
        {"a,b,", "4", "\\,", nullptr},
        {"a;b|c", "3", ";|", "c"},
        {"one two\tthree", "3", "", "three"},
        {"", "1", ";", ""},
        {"", "2", ";", nullptr},
        {"abc", "0", ";", nullptr},
        {"abc", "-1", ";", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.n + " " + c.separators);
        RunLine(std::string("SetEnv, row, ") + c.input);
        RunLine("SetEnv, out, kept");
        RunLine(std::string("StringGetField, out, row, ") + c.n + ", " + c.separators);
        EXPECT_EQ(c.field ? "0" : "1", Var("ERRORLEVEL"));
        EXPECT_EQ(c.field ? c.field : "kept", Var("out"));
    }
}

TEST_F(ProcessFindTest, TheTickCountAndTheTimeAreBuiltInAndCannotBeOverridden) {
    platform::SetEnvVar("A_NOW", "from the parent");
    Run("SetEnv, A_TICKCOUNT, 5\n"
        "Sleep, 2000\n"
        "SetEnv, tick, %A_TICKCOUNT%\n"
        "SetEnv, a_now, 1\n"
        "SetEnv, now, %A_NOW%\n");
    int64_t tick = atoll(Var("tick").c_str());
    EXPECT_GE(tick, 2000);
    EXPECT_LT(tick, 2200);
    // The sim's calendar starts at 2026-12-22 10:00:00.
    EXPECT_EQ("20261222100002", Var("now"));
}

}  // namespace
