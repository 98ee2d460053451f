// Start-up: the command line as words, the reserved variables, the version
// flags and the foreground lock; and the reset every test starts from.
#include "host/startup.h"
#include "platform/environment.h"
#include "script_runner.h"

namespace {

// Runs a line through the shared splitter and drains it: NextWord copies one word at a time into
// the buffer until it returns false. The buffer has one char more than the longest word, for the
// terminating zero.
std::vector<std::string> Split(const std::string& line) {
    commandLineWords.SplitCommandLine(line.c_str());
    std::vector<std::string> words;
    char word[kMaxWordLength + 1];
    while (commandLineWords.NextWord(word))
        words.push_back(word);
    return words;
}

using Words = std::vector<std::string>;

// The quote rows turn on where a doubled quote stands. Outside quotes, as in a""b, it yields a
// quote character and the word is a"b; inside an open quote, as in "a""b", it yields nothing and
// the word is ab. A quoted blank is a word of its own, while unquoted blanks alone give none.
TEST(SplitCommandLine, QuotingTable) {
    struct {
        const char* line;
        Words words;
    } cases[] = {
        {"one two  three", {"one", "two", "three"}},
        {"\"D:\\My Files\\a.txt\" x", {"D:\\My Files\\a.txt", "x"}},
        {"say \"hi there\"", {"say", "hi there"}},
        {"a\"\"b", {"a\"b"}},
        {"\"a\"\"b\"", {"ab"}},
        {"\"\" y", {"\"", "y"}},
        {"\" \"", {" "}},
        {"", {}},
        {"    ", {}},
        {"\ttab\t x", {"\ttab\t", "x"}},  // tabs belong to words
        {"  lead trail  ", {"lead", "trail"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.words, Split(c.line)) << "[" << c.line << "]";
    // The splitter is a global, so its words are cleared rather than left to the tests that
    // follow.
    commandLineWords.Clear();
}

TEST(SplitCommandLine, AWordLongerThan1024IsCutAndEndsTheLine) {
    // The 1500 x's come back as 1024, and neither the other 476 nor the word after them appears,
    // so two words remain.
    std::string line = "first " + std::string(1500, 'x') + " after";
    Words words = Split(line);
    ASSERT_EQ(2u, words.size());
    EXPECT_EQ(std::string(1024, 'x'), words[1]);
    commandLineWords.Clear();
}

TEST(SplitCommandLine, OnlyTheFirst256WordsAreTaken) {
    std::string line;
    for (int i = 1; i <= 300; ++i)
        line += std::to_string(i) + " ";
    Words words = Split(line);
    ASSERT_EQ(256u, words.size());
    EXPECT_EQ("256", words.back());
    commandLineWords.Clear();
    EXPECT_EQ(0, commandLineWords.Count());
}

class StartupTest : public ScriptTest {};

TEST_F(StartupTest, ReservedVariablesDescribeTheProgram) {
    sim::SetCurrentDir("D:\\work");
    // The OS variables follow what Fill read from the sim, so it runs before SetReservedVariables;
    // the table test below depends on this order in each row.
    osVersionInfo.Fill();
    SetReservedVariables("D:\\tools\\prog.exe");
    EXPECT_EQ("D:\\tools\\prog.exe", Var("A_SCRIPTFULLPATH"));
    EXPECT_EQ("prog.exe", Var("A_SCRIPTNAME"));
    EXPECT_EQ("D:\\tools\\", Var("A_SCRIPTDIR"));
    EXPECT_EQ("D:\\work", Var("A_WORKINGDIR"));
    EXPECT_EQ("WIN32_NT", Var("A_OSTYPE"));
    EXPECT_EQ("WIN_XP", Var("A_OSVERSION"));
}

// Rows outside the named versions show the fallbacks: on platform 2, versions 6.1 and 10.0 report
// WIN_NT4 as 4.0 does, and platform 0 counts as WIN32_WINDOWS, where 4.3 gives WIN_ME.
TEST_F(StartupTest, OsVersionTable) {
    struct {
        uint32_t platformId, major, minor;
        const char* type;
        const char* version;
    } cases[] = {
        {2, 5, 1, "WIN32_NT", "WIN_XP"},       {2, 5, 2, "WIN32_NT", "WIN_XP"},
        {2, 5, 0, "WIN32_NT", "WIN_2000"},     {2, 4, 0, "WIN32_NT", "WIN_NT4"},
        {2, 6, 1, "WIN32_NT", "WIN_NT4"},      {2, 10, 0, "WIN32_NT", "WIN_NT4"},
        {1, 4, 0, "WIN32_WINDOWS", "WIN_95"},  {1, 4, 10, "WIN32_WINDOWS", "WIN_98"},
        {1, 4, 90, "WIN32_WINDOWS", "WIN_ME"}, {0, 4, 3, "WIN32_WINDOWS", "WIN_ME"},
    };
    for (const auto& c : cases) {
        sim::SetOsVersion(c.platformId, c.major, c.minor, 1000);
        osVersionInfo.Fill();
        SetReservedVariables("C:\\p.exe");
        EXPECT_EQ(c.type, Var("A_OSTYPE")) << c.platformId << " " << c.major << "." << c.minor;
        EXPECT_EQ(c.version, Var("A_OSVERSION"))
            << c.platformId << " " << c.major << "." << c.minor;
    }
}

TEST_F(StartupTest, NoArchiveShowsOneBoxAndCreatesNoWindow) {
    sim::SetProgramPath("/nonexistent/prog.exe");
    EXPECT_EQ(kExitFailure, ProgramMain("a b"));
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Unable to open the script file.", sim::Boxes()[0].text);
    EXPECT_EQ("Parvel Error", sim::Boxes()[0].caption);
    EXPECT_EQ(nullptr, sim::Boxes()[0].owner);
    EXPECT_EQ(nullptr, programRecord.MainWindow);
    EXPECT_EQ("2", Var("0"));  // the words were set before the script was looked for
    EXPECT_EQ("b", Var("2"));
}

// How the program ends decides its exit code: a scheduler must be able to
// tell a failure from success.
TEST_F(StartupTest, ExitCodeTellsHowTheScriptEnded) {
    struct {
        const char* script;
        bool notepadActiveUntil100ms;
        int code;
        size_t boxes;
    } cases[] = {
        {"SetEnv, a, 1\n", false, 0, 0},    // runs off its end
        {"Exit, 3\nBogus\n", false, 3, 0},  // Exit gives the code
        {"Exit, -1\n", false, -1, 0},
        {"SetEnv, a, 1\nBogus, x\n", false, 2, 1},           // stopped by an error box
        {"Exit, 0\n[ADLIB]\nUntitled, Exit\n", true, 2, 1},  // a bad adlib line
        // An error raised by a fired adlib command is undone by the restore:
        // the script goes on and ends normally.
        {"SetEnv, a, 1\n[ADLIB]\nUntitled, , Bogus\n", true, 0, 1},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        if (c.notepadActiveUntil100ms) {
            sim::SetForeground(sim::AddWindow("Notepad", "Untitled - Notepad"));
            // The adlib line matches while Notepad is in front. Switching to another window at 100
            // ms of virtual time lets it fire once and not again, so the box count stays at one
            // and the last case can run to its end.
            sim::At(100, [] { sim::SetForeground(sim::AddWindow("Other", "Other")); });
        }
        std::string text = c.script;
        scriptStore.FileLines(text.data(), uint32_t(text.size()));
        EXPECT_EQ(c.code, ProgramMainWithLoadedScript("")) << c.script;
        EXPECT_EQ(c.boxes, sim::Boxes().size()) << c.script;
    }
}

TEST_F(StartupTest, MainWindowThatCannotBeMadeEndsWithTwo) {
    sim::FailWindowCreation("Parvel");
    std::string text = "SetEnv, a, 1\n";
    scriptStore.FileLines(text.data(), uint32_t(text.size()));
    EXPECT_EQ(kExitFailure, ProgramMainWithLoadedScript(""));
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Unable to create application windows.", sim::Boxes()[0].text);
    // The empty variable shows that the script's line did not run.
    EXPECT_EQ("", Var("a"));
}

TEST_F(StartupTest, ForegroundLockIsRelaxedForTheRunAndRestored) {
    struct {
        uint32_t platformId, major, minor;
        bool changes;
    } cases[] = {
        {2, 5, 1, true}, {2, 6, 0, true}, {2, 4, 0, false}, {1, 4, 10, true}, {1, 4, 0, false}};
    for (const auto& c : cases) {
        ResetProgramState();
        sim::SetOsVersion(c.platformId, c.major, c.minor, 1);
        // The program path leads nowhere, so the run ends early, and the timeout has to be
        // restored on that path too.
        sim::SetProgramPath("/nonexistent/prog.exe");
        ProgramMain("");
        // One change relaxes the timeout and one puts it back, so a version that takes part counts
        // 2; version 4.0 counts 0 on both platforms. The timeout must end at 200000 either way.
        EXPECT_EQ(c.changes ? 2 : 0, sim::ForegroundLockChanges()) << c.major << "." << c.minor;
        EXPECT_EQ(200000u, sim::ForegroundLockTimeout());
    }
}

}  // namespace

// Every test starts from ResetProgramState: nothing of an earlier run may
// reach it, the script store and the command line included.
TEST(ProgramState, ResetLeavesNothingOfAnEarlierRun) {
    SeedGenerator(1);
    const int32_t firstRandom = NextRandom();
    ASSERT_TRUE(scriptStore.AddLine(1, "Sleep, 10"));
    ASSERT_TRUE(scriptStore.AddAdlibLine(2, "Untitled, , Send, a"));
    commandLineWords.SplitCommandLine("one two");
    osVersionInfo.isNT = true;
    osVersionInfo.major = 5;
    interpreter.BatchLines = 7;
    keySender.KeyDelay = 5;
    programRecord.ExitCode = 3;
    NextRandom();

    ResetProgramState();
    EXPECT_EQ(0, scriptStore.MainCount());
    EXPECT_EQ(0, scriptStore.AdlibCount());
    EXPECT_EQ(0, commandLineWords.Count());
    EXPECT_FALSE(osVersionInfo.isNT);
    EXPECT_EQ(0u, osVersionInfo.major);
    EXPECT_EQ(1, interpreter.BatchLines);
    EXPECT_EQ(20, keySender.KeyDelay);
    EXPECT_EQ(0, programRecord.ExitCode);
    EXPECT_EQ(firstRandom, NextRandom());
}
