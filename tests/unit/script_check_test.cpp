// The script checker: small scripts with the exact findings expected, the
// stored text of each encoding, the command's exit codes, the compile's
// check, and the parameter table against the runtime's command table.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lang/command_table.h"
#include "lang/text.h"
#include "platform/sim/sim.h"
#include "script_runner.h"
#include "tests/fuzz/sandboxed_run.h"
#include "tests/temp_dir.h"
#include "tools/parvelc/command_syntax.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/script_check.h"

namespace {

namespace fs = std::filesystem;
using parvelc::CheckScript;

std::string Findings(const std::string& script, const std::string& encoding = "1252") {
    parvelc::CheckOptions options;
    options.encoding = encoding;
    return parvelc::FormatDiagnostics("s.aut", CheckScript(script, options).diagnostics);
}

const std::string kUnknown = "the program stops here with \"Unknown command.\"";
const std::string kCount = "the program stops here with \"The number of parameters is incorrect.\"";
const std::string kUnderflow =
    "\"Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
    "Repeat).\"";

using namespace std::string_literals;

struct Case {
    std::string script;
    std::string findings;
};

TEST(ScriptCheck, FindsEachMistakeWithItsPlace) {
    const Case cases[] = {
        // Lines the program runs without an error box: nothing to say.
        {"SetEnv, x, 5\nIfEqual, x, 5, Goto, done\ndone:\nMsgBox, 4, Title, Text, with commas\n"
         "IfMsgBox, YES, Exit, 2\nSend, ^c{ENTER}{LEFT 3}{a}{{}\nSleep, -20\nExit\n",
         ""},
        {"Sendd, hi\n",
         "s.aut:1:1: error: unknown command \"Sendd\": " + kUnknown + "; did you mean \"Send\"?\n"},
        {"Start: Sleep, 10\n", "s.aut:1:1: error: unknown command \"Start: Sleep\": " + kUnknown +
                                   "; a label stands alone on its line\n"},
        {", x\n", "s.aut:1:1: error: no command word before the comma: " + kUnknown + "\n"},
        {"  MsgBox, 0, Title\n",
         "s.aut:1:3: error: MsgBox needs 3 parameters (type, title, text); missing: text: " +
             kCount + "\n"},
        {"WinMove, a\n",
         "s.aut:1:1: error: WinMove needs 6 parameters (title, text, x, y, width, height); "
         "missing: text, x, y, width, height: " +
             kCount + "\n"},
        {"WinWait,   \n", "s.aut:1:1: error: WinWait needs its title: " + kCount + "\n"},
        {"Goto, Strat\nStart:\n",
         "s.aut:1:7: error: no line defines the label \"Strat\": the program stops here with "
         "\"Unable to find requested label.\"; did you mean \"Start\"?\n"},
        {"Exit\nlater:\nlater:\n",
         "s.aut:3:1: warning: the label \"later\" is defined again: Goto and Gosub go to the "
         "first, at line 2\n"},
        {"SetEnv, rate, 50%\n",
         "s.aut:1:17: error: a \"%\" without its closing \"%\": the program stops here with "
         "\"Unable to expand the variables in this line. (Badly formatted).\"; write \\% for a "
         "percent sign\n"},
        // From the start, without Gosub: the classic missing Exit.
        {"Gosub, Sub\nSub:\nReturn\n",
         "s.aut:3:1: warning: the script reaches this Return from its start, without a Gosub: "
         "the program stops here with " +
             kUnderflow + "; is an Exit missing before the subroutine?\n"},
        {"Exit\nReturn\n",
         "s.aut:2:1: warning: no Gosub reaches this Return: when it runs, the program stops "
         "with " +
             kUnderflow + "\n"},
        {"EndRepeat\n",
         "s.aut:1:1: warning: the script has no Repeat for this EndRepeat: when it runs, the "
         "program stops with " +
             kUnderflow + "\n"},
        {"Repeat, 3\nSend, a\nExit\nEndRepeat\n",
         "s.aut:1:1: warning: no EndRepeat follows this Repeat: its lines run once and never "
         "repeat\n"},
        {"Repeat, 2\nRepeat, 2\nSend, a\nEndRepeat\nEndRepeat\nEndRepeat\n",
         "s.aut:6:1: warning: the script can reach this EndRepeat with no Repeat open: the "
         "program stops here with " +
             kUnderflow + "\n"},
        {"FileDelete, C:\\temp\\old.txt\n",
         "s.aut:1:15: warning: \"\\t\" in the pattern gives a tab, not a backslash: a backslash "
         "escapes the next character; write \\\\ for a backslash\n"
         "s.aut:1:20: warning: \"\\o\" in the pattern gives \"o\" alone, not a backslash: a "
         "backslash escapes the next character; write \\\\ for a backslash\n"},
        {"RegDelete, HKLM, Software\\\\Parvel, v\n",
         "s.aut:1:12: warning: \"HKLM\" is not a root key name (HKEY_LOCAL_MACHINE, "
         "HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_USERS): RegDelete "
         "reaches HKEY_LOCAL_MACHINE instead\n"},
        {"Sleep, two seconds\nSleep, 1000 ; a second\n",
         "s.aut:1:8: warning: \"two seconds\" is not a number: Sleep takes its milliseconds as "
         "0\n"
         "s.aut:2:8: warning: \"1000 ; a second\" is not a plain number: Sleep reads its "
         "milliseconds as 1000\n"},
        {"Send, Hi{ENTR}{ x}\n",
         "s.aut:1:9: warning: \"{ENTR}\" is not a key name: Send types only its first "
         "character \"E\"; did you mean {ENTER}?\n"
         "s.aut:1:15: warning: \"{ x}\" names no key: Send sends nothing for it\n"},
        {"Send, a{b\n",
         "s.aut:1:8: warning: a \"{\" without a \"}\": Send types the brace itself; write {{} "
         "for a brace\n"},
        {"MsgBox, 6, T, x\nIfMsgBox, YESS, Exit\n",
         "s.aut:1:9: warning: MsgBox type 6 asks for buttons that have no answer word: the "
         "known button sets are 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 "
         "Yes/No, 5 Retry/Cancel; IfMsgBox never holds after the others\n"
         "s.aut:2:11: warning: IfMsgBox \"YESS\" never holds: the answers are OK, CANCEL, "
         "ABORT, RETRY, IGNORE, YES and NO\n"},
        {"WinMove, T, , default, 0, default, DEFAULT\n",
         "s.aut:1:15: warning: \"default\" is not a number: WinMove takes its x as 0\n"},
        {"IfEqual, %count%, 3, Exit\nStringLen, n, %text%\n",
         "s.aut:1:10: warning: \"%count%\" names the variable by the value of count: write the "
         "bare name count\n"
         "s.aut:2:15: warning: \"%text%\" names the input variable by the value of text: write "
         "the bare name text\n"},
        {"Break, yes\nBlockInput, off\n",
         "s.aut:1:8: warning: \"yes\" counts as Off: only On turns Break on\n"},
        // Inside an If-command a mistake stops the script only when the
        // condition holds.
        {"IfExist, x.txt, Sendd, a\n",
         "s.aut:1:17: warning: unknown command \"Sendd\": when the condition holds, the program "
         "stops here with \"Unknown command.\"; did you mean \"Send\"?\n"},
        // Anything a variable could change is left alone.
        {"%cmd%, x\nGoto, %target%\nSleep, %delay%\nSend, %keys%{\nRegRead, o, REG_SZ, %root%, "
         "k, v\nMsgBox, %type%, t, x\nWinWait, %title%\n",
         ""},
        // Blank lines count for the editor, not for the program's error box.
        {"Sleep, 1\n\n\nFrob\n", "s.aut:4:1: error: unknown command \"Frob\": " + kUnknown +
                                     " (the program's error box calls it line 2)\n"},
        {"Sleep, 1\r\n\r\nSend, x\0y{\r\n"s,
         std::string("s.aut:3:8: warning: a NUL byte: the program ends the line here and ignores "
                     "the rest of it (the program's error box calls it line 2)\n")},
        {"[ADLIB]\nUntitled, , Sleep, 10\nUntitled\n",
         "s.aut:3:1: error: an [ADLIB] line is \"title, text, command\"; this one has no comma: "
         "the program stops with \"The number of parameters is incorrect.\"\n"},
        {"Goto, inside\n[ADLIB]\ninside:\n",
         "s.aut:1:7: error: no line defines the label \"inside\": the program stops here with "
         "\"Unable to find requested label.\"; labels in the [ADLIB] section cannot be "
         "reached\n"
         "s.aut:3:1: error: an [ADLIB] line is \"title, text, command\"; this one has no comma: "
         "the program stops with \"The number of parameters is incorrect.\"\n"},
        {"MZ\x90\x00\x03\x00\x00\x00"s,
         "s.aut:1:1: error: the file is a Windows program, not a script\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.findings, Findings(c.script)) << "script: " << c.script;
}

// Labels are found through an index, so a script of many labels checks in
// time linear in its length; the likely meaning of a missing label is
// sought only among as many labels as a person writes.
TEST(ScriptCheck, ManyLabelsAreFoundAndAMissingOneGetsAHintOnlyInAScriptOfFew) {
    for (int labels : {9000, 12000}) {
        std::string script = "IfEqual, a, 1, Goto, l" + std::to_string(labels - 1) +
                             "\nIfEqual, a, 2, Goto, Lx1\nExit\n";
        for (int i = 0; i < labels; ++i)
            script += "L" + std::to_string(i) + ":\n";
        const std::string hint = labels <= 10000 ? "; did you mean \"L1\"?" : "";
        EXPECT_EQ(
            "s.aut:2:22: warning: no line defines the label \"Lx1\": when the condition "
            "holds, the program stops here with \"Unable to find requested label.\"" +
                hint + "\n",
            Findings(script))
            << labels;
    }
}

TEST(ScriptCheck, ALineOverTheLimitIsCutWhereTheProgramCutsIt) {
    std::string script = "Send, " + std::string(16384, 'a') + "\nExit\n";
    EXPECT_EQ(
        "s.aut:1:16385: warning: the line is longer than 16,384 characters: the program "
        "cuts it here and runs the rest as a line of its own\n"
        "s.aut:1:16385: error: unknown command \"aaaaaa\": " +
            kUnknown + " (the program's error box calls it line 2)\n",
        Findings(script));
}

struct EncodingCase {
    std::string bytes;
    std::string encoding;
    std::string stored;
    std::string findings;
};

TEST(ScriptCheck, StoresTheTextAsTheProgramReadsIt) {
    const std::string kStoredIn1252 =
        "s.aut:1:1: note: the UTF-8 text is stored in Windows-1252, as the program reads it\n";
    const EncodingCase cases[] = {
        {"\xEF\xBB\xBFSleep, 1\n", "1252", "Sleep, 1\n",
         "s.aut:1:1: note: the UTF-8 byte-order mark is dropped (the program would read it as "
         "part of line 1)\n"},
        {"Send, caf\xC3\xA9 \xE2\x82\xAC\n", "1252", "Send, caf\xE9 \x80\n", kStoredIn1252},
        {"Send, \xD0\xB4\n", "1251", "Send, \xE4\n",
         "s.aut:1:1: note: the UTF-8 text is stored in code page 1251, as the program reads "
         "it\n"},
        {"Sleep, 1\nSend, \xC3\xA9\xE4\xB8\xAD\n", "1252", "Sleep, 1\nSend, \xE9?\n",
         kStoredIn1252 +
             "s.aut:2:8: error: the character U+4E2D has no place in Windows-1252: choose "
             "another with --encoding CODEPAGE, or keep the bytes with --encoding raw\n"},
        {"Send, caf\xC3\xA9\n", "raw", "Send, caf\xC3\xA9\n", ""},
        // Not UTF-8: an ANSI file, kept byte for byte.
        {"Send, caf\xE9\n", "1252", "Send, caf\xE9\n", ""},
    };
    for (const EncodingCase& c : cases) {
        parvelc::CheckOptions options;
        options.encoding = c.encoding;
        parvelc::CheckResult result = CheckScript(c.bytes, options);
        EXPECT_EQ(c.stored, result.stored) << c.bytes;
        EXPECT_EQ(c.findings, parvelc::FormatDiagnostics("s.aut", result.diagnostics)) << c.bytes;
    }
}

TEST(ScriptCheck, ParameterTableAgreesWithTheCommandTable) {
    for (int32_t id = 0; id < kCommandCount; ++id) {
        const parvelc::CommandSyntax& syntax = parvelc::SyntaxOf(id);
        ASSERT_NE(nullptr, syntax.displayName) << "no syntax row for " << kCommandTable[id].name();
        EXPECT_TRUE(EqualsNoCase(syntax.displayName, kCommandTable[id].name())) << id;
        EXPECT_LE(kCommandTable[id].minParams, syntax.count) << syntax.displayName;
        // A command line argument is always the last parameter.
        for (int i = 0; i + 1 < syntax.count; ++i)
            EXPECT_NE(parvelc::ParamKind::Command, syntax.params[i].kind) << syntax.displayName;
    }
    EXPECT_EQ("WinWait, title [, text [, seconds]]", parvelc::SyntaxLine(Cmd::WinWait));
    EXPECT_EQ("Exit [, exit code]", parvelc::SyntaxLine(Cmd::Exit));
    EXPECT_EQ("MsgBox, type, title, text", parvelc::SyntaxLine(Cmd::MsgBox));
}

class CheckCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::Reset();
        std::ofstream(dir_ + "/parvel.exe", std::ios::binary) << "MZ runtime image";
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
        return dir_ + "/" + name;
    }
    int Run(const std::vector<std::string>& args) {
        out_.clear();
        err_.clear();
        return parvelc::RunParvelc(args, dir_ + "/parvelc", out_, err_);
    }

    TempDir temp_{"parvelc-check"};
    const std::string dir_ = temp_.Path();
    std::string out_;
    std::string err_;
};

TEST_F(CheckCommandTest, ExitCodeTellsWhetherAnyScriptHasAnError) {
    std::string good = Write("good.aut", "Sleep, 10\n");
    std::string warned = Write("warned.aut", "Sleep, ten\n");
    std::string bad = Write("bad.aut", "Sleep, 10\nFrob\n");
    EXPECT_EQ(0, Run({"--check", good, warned}));
    EXPECT_EQ(warned +
                  ":1:8: warning: \"ten\" is not a number: Sleep takes its milliseconds as 0\n"
                  "parvelc: 0 errors, 1 warning in 2 scripts\n",
              out_);
    EXPECT_EQ(1, Run({"--check", good, bad}));
    EXPECT_NE(std::string::npos, out_.find(bad + ":2:1: error: unknown command \"Frob\""));
    EXPECT_EQ(1, Run({bad, "--check"}));  // the option may follow the script
    EXPECT_EQ(1, Run({"--check", dir_ + "/missing.aut"}));
    EXPECT_EQ(2, Run({"--check"}));
    EXPECT_EQ(2, Run({"--check", good, "--encoding", "cp9999"}));
    EXPECT_EQ(2, Run({"--check", good, "-o", "x.exe"}));
}

TEST_F(CheckCommandTest, HelpNamesTheCheckAndTheReference) {
    EXPECT_EQ(0, Run({"--help"}));
    EXPECT_NE(std::string::npos, out_.find("parvelc --check SCRIPT..."));
    EXPECT_NE(std::string::npos, out_.find("docs/reference.md"));
}

TEST_F(CheckCommandTest, CheckFindsUnreadableFileInstallSources) {
    Write("here.txt", "data");
    std::string script =
        Write("s.aut", "FileInstall, here.txt, C:\\\\x\nFileInstall, gone.txt, C:\\\\y\n");
    EXPECT_EQ(1, Run({"--check", script}));
    EXPECT_EQ(std::string::npos, out_.find(":1:"));
    EXPECT_NE(
        std::string::npos,
        out_.find(script + ":2:14: error: the FileInstall source \"gone.txt\" cannot be read"));
}

TEST_F(CheckCommandTest, CompileStopsAtAnErrorUnlessTold) {
    std::string script = Write("s.aut", "Sleep, ten\nFrob\n");
    std::string program = dir_ + "/s.exe";
    EXPECT_EQ(1, Run({script, "--runtime", dir_ + "/parvel.exe"}));
    EXPECT_FALSE(fs::exists(program));
    EXPECT_NE(std::string::npos, err_.find(script + ":1:8: warning:"));
    EXPECT_NE(std::string::npos, err_.find(script + ":2:1: error: unknown command"));
    EXPECT_EQ(0, Run({script, "--runtime", dir_ + "/parvel.exe", "--no-check"}));
    EXPECT_TRUE(fs::exists(program));
    EXPECT_EQ("", err_);
}

TEST_F(CheckCommandTest, CompileStoresTheConvertedTextAndShowsWarnings) {
    std::string script = Write("s.aut", "\xEF\xBB\xBFSend, caf\xC3\xA9\nSleep, ten\n");
    std::string program = dir_ + "/s.exe";
    ASSERT_EQ(0, Run({script, "--runtime", dir_ + "/parvel.exe"})) << err_;
    EXPECT_NE(std::string::npos, err_.find(script + ":1:1: note: the UTF-8 byte-order mark"));
    EXPECT_NE(std::string::npos, err_.find(script + ":2:8: warning:"));
    // The stored script is 1252 text of 22 bytes: "Send, caf\xE9\nSleep, ten\n".
    EXPECT_NE(std::string::npos, out_.find("        22  >PARVEL SCRIPT<")) << out_;
    Write("u.aut", "Send, \xE4\xB8\xAD\n");
    EXPECT_EQ(1, Run({dir_ + "/u.aut", "--runtime", dir_ + "/parvel.exe", "--no-check"}));
    EXPECT_NE(std::string::npos, err_.find("U+4E2D has no place in Windows-1252"));
    EXPECT_FALSE(fs::exists(dir_ + "/u.exe"));
    EXPECT_EQ(0, Run({dir_ + "/u.aut", "--runtime", dir_ + "/parvel.exe", "--encoding", "raw"}));
}

// The fuzz corpus and the examples on the sim, with a Notepad to meet:
// each in a sandbox of its own and within a bound of key and mouse events,
// as the fuzz target runs them (the corpus deletes files and sends
// billions of keys on purpose).
class CheckedCorpusTest : public ScriptTest {};

TEST_F(CheckedCorpusTest, LinesThatRunHaveNoErrors) {
    std::vector<fs::path> scripts;
    for (const char* folder : {"/tests/fuzz/scripts", "/examples"}) {
        for (const auto& entry : fs::directory_iterator(std::string(PARVEL_SOURCE_DIR) + folder))
            scripts.push_back(entry.path());
    }
    ASSERT_GE(scripts.size(), 3u);
    for (const fs::path& path : scripts) {
        SCOPED_TRACE(path.string());
        ResetProgramState();
        sim::SetTimeLimit(60000);
        sim::SetEventLimit(fuzz_run::kEventLimit);
        sim::SetLineLimit(fuzz_run::kLineLimit);
        std::string error;
        ASSERT_TRUE(sim::OpenSandbox(&error)) << error;
        sim::SetCurrentDir("C:\\script");
        sim::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
        sim::SetForeground(notepad);
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Run(text);
        sim::CloseSandbox(false);
        EXPECT_FALSE(LinesRunWithoutError().empty());
    }
}

}  // namespace
