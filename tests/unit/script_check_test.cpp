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

#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "lang/text.h"
#include "platform/sim/sim.h"
#include "script_runner.h"
#include "tests/fuzz/sandboxed_run.h"
#include "tests/temp_dir.h"
#include "tools/parvelc/command_syntax.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/script_check.h"
#include "tools/parvelc/script_scan.h"

namespace {

namespace fs = std::filesystem;
using parvelc::CheckScript;

// Checks the script with default options and hands back the findings as structures, for tests that
// look at line, column range, severity or a few words of a message. Tests that compare the whole
// printed text use Findings instead.
std::vector<parvelc::Diagnostic> Diagnostics(const std::string& script) {
    parvelc::CheckOptions options;
    return CheckScript(script, options).diagnostics;
}

// Checks the script and renders its findings as one string under the fixed file name "s.aut", so
// an expected text begins "s.aut:LINE:COLUMN:". A script with nothing to report gives an empty
// string, which is how the cases below say that a script is accepted.
std::string Findings(const std::string& script, const std::string& encoding = "1252") {
    parvelc::CheckOptions options;
    // The encoding is set even when the caller names none, so the expected texts do not depend on
    // the default that CheckOptions has.
    options.encoding = encoding;
    return parvelc::FormatDiagnostics("s.aut", CheckScript(script, options).diagnostics);
}

// The endings shared by many expected messages stand here once. A change of the checker's wording
// is then followed in one place, while the cases still compare the full text.
const std::string kUnknown = "the program stops here with \"Unknown command.\"";
const std::string kCount = "the program stops here with \"The number of parameters is incorrect.\"";
// Holds the quoted error text alone, without words before it, because the messages lead into it in
// two ways: "the program stops here with" where the checker knows the line is reached, and "when
// it runs, the program stops with" where it does not.
const std::string kUnderflow =
    "\"Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
    "Repeat).\"";

using namespace std::string_literals;

// One script with the complete output expected for it. Both members are std::string and not char
// pointers because some scripts hold NUL bytes: written with the s suffix they keep their full
// length, where a plain literal would end at the first NUL.
struct Case {
    std::string script;
    std::string findings;
};

TEST(ScriptCheck, FindsEachMistakeWithItsPlace) {
    // A new case needs every finding of its script in the expected text, in the order the checker
    // gives them. Longer texts are split over adjacent literals, so a blank at a seam is easily
    // lost or doubled.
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
        // A Repeat that cannot start: one message, no EndRepeat warning.
        {"Repeat\nSend, a\nEndRepeat\n",
         "s.aut:1:1: error: Repeat needs its count: " + kCount + "\n"},
        {"Goto Start\nStart:\n", "s.aut:1:1: error: unknown command \"Goto Start\": " + kUnknown +
                                     "; missing comma? write \"Goto, Start\"\n"},
        {"IfWinNotExist, Calc, Exit\n",
         "s.aut:1:1: error: IfWinNotExist needs 3 parameters (title, text, command); missing: "
         "command: " +
             kCount +
             "; \"Exit\" is a command word, not a window text: is the comma of an "
             "empty text missing?\n"},
        {"StringReplace, out, in, \\, /\n",
         "s.aut:1:1: error: StringReplace needs 4 parameters (output variable, input variable, "
         "search text, replacement); missing: replacement: " +
             kCount +
             "; \"\\,\" is an escaped comma, part of a parameter: write \"\\\\,\" for a "
             "backslash followed by the comma\n"},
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
         "milliseconds as 1000; a comment needs a line of its own\n"},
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
        // The built-in names read what the program computes, whatever is set.
        {"SetEnv, A_NOW, 1\nEnvAdd, a_tickcount, 5\nStringLen, A_Sec, x\nSetEnv, clipboard, "
         "t\nIfEqual, A_NOW, 1, Exit\n",
         "s.aut:1:9: warning: \"A_NOW\" is a built-in variable: SetEnv sets it, but reading A_NOW "
         "always gives the built-in value (a value set by the script or a program that started "
         "it is never seen); choose another name\n"
         "s.aut:2:9: warning: \"a_tickcount\" is a built-in variable: EnvAdd sets it, but reading "
         "A_TICKCOUNT always gives the built-in value (a value set by the script or a program "
         "that started it is never seen); choose another name\n"
         "s.aut:3:12: warning: \"A_Sec\" is a built-in variable: StringLen sets it, but reading "
         "A_SEC always gives the built-in value (a value set by the script or a program that "
         "started it is never seen); choose another name\n"},
        {"FileFind, n, *.txt, 1, dirs\nFileGetTime, t, f, X\nFileSetTime, 2024-01-01, f\n"
         "FileSetTime, 2024013, f\nFileFind, n, *, 1, Folders\nFileSetTime, , f, c\n"
         "FileSetTime, %t%, f\n",
         "s.aut:1:24: warning: \"dirs\" is not a word FileFind knows here (files, folders or "
         "both): it lists files only\n"
         "s.aut:2:20: warning: \"X\" is not a word FileGetTime knows here (M, C or A): it takes "
         "the first letter: C created, A accessed, else modified\n"
         "s.aut:3:14: warning: \"2024-01-01\" is not a time YYYYMMDDHHMMSS (the later parts may "
         "be left out in pairs): FileSetTime changes nothing and sets ERRORLEVEL 1\n"
         "s.aut:4:14: warning: \"2024013\" is not a time YYYYMMDDHHMMSS (the later parts may be "
         "left out in pairs): FileSetTime changes nothing and sets ERRORLEVEL 1\n"},
        // Digits that name no date the system's file times hold.
        {"FileSetTime, 20241301, f\nFileSetTime, 20230229, f\nFileSetTime, 2024013124, f\n"
         "FileSetTime, 1600, f\nFileSetTime, 20240229235959, f\nFileSetTime, 16010101, f\n",
         "s.aut:1:14: warning: \"20241301\" is no date a file can have (a year from 1601, a month "
         "01 to 12, a day its month has, a time up to 235959): FileSetTime changes nothing and "
         "sets ERRORLEVEL 1\n"
         "s.aut:2:14: warning: \"20230229\" is no date a file can have (a year from 1601, a month "
         "01 to 12, a day its month has, a time up to 235959): FileSetTime changes nothing and "
         "sets ERRORLEVEL 1\n"
         "s.aut:3:14: warning: \"2024013124\" is no date a file can have (a year from 1601, a "
         "month 01 to 12, a day its month has, a time up to 235959): FileSetTime changes nothing "
         "and sets ERRORLEVEL 1\n"
         "s.aut:4:14: warning: \"1600\" is no date a file can have (a year from 1601, a month 01 "
         "to 12, a day its month has, a time up to 235959): FileSetTime changes nothing and sets "
         "ERRORLEVEL 1\n"},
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
    // EXPECT and not ASSERT, so one wrong message does not hide the cases after it. The script is
    // printed with the failure because the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(c.findings, Findings(c.script)) << "script: " << c.script;
}

// Braces that do not pair are judged before the script runs, so these findings are errors even
// where the faulty line might never be reached. The clean cases matter as much: a block after
// Else, Else with an If-command, and a block behind two nested If-commands must give no finding,
// and an Exit inside a block must not make the lines after the block count as unreachable.
TEST(ScriptCheck, KnowsBlocksAndFindsBracesThatDoNotPair) {
    // Joins the checker's explanation to the text the program shows when it refuses the script.
    // Each case adds that text in quotes, so both halves of the message are pinned.
    const std::string kRefused = ": the program refuses the script at its start with ";
    // Columns point at the brace or the word Else and not at the start of the line: in "} Else
    // Send, x" the brace is column 1 and Else is column 3. In "IfEqual, a, 1, {" the brace that
    // stays open is column 16.
    const Case cases[] = {
        // Blocks as they are meant: nothing to say.
        {"IfWinExist, Untitled - Notepad, , {\n    WinActivate, Untitled - Notepad\n"
         "} Else IfEqual, a, 1, {\n    Exit\n}\nElse {\n  Run, notepad.exe\n}\n"
         "IfEqual, a, 1, IfEqual, b, 2, {\n}\n",
         ""},
        // A block whose first branch ends the script does not hide the lines after it.
        {"Gosub, s\nExit\ns:\nIfEqual, a, 1, {\n  Exit\n}\nReturn\n", ""},
        {"IfEqual, x, 1 {\nSend, x\n",
         "s.aut:1:1: error: IfEqual needs 3 parameters (variable, value, command); missing: "
         "command: " +
             kCount +
             "; missing comma? an If-command opens a block when its command, after the "
             "condition's last comma, is \"{\"\n"},
        {"Send, x\n  }\n",
         "s.aut:2:3: error: \"}\" closes no block; an If-command opens one when "
         "its command is \"{\" (IfEqual, x, 1, {)" +
             kRefused + "\"This } closes no block.\"\n"},
        {"IfEqual, a, 1, {\nSend, x\n", "s.aut:1:16: error: this block has no \"}\" to close it" +
                                            kRefused + "\"This block has no } to close it.\"\n"},
        {"IfEqual, a, 1, {\n} Else {\n}  else {\n}\n",
         "s.aut:3:4: error: this Else follows no \"}\" of an If-command's block (an If-command has "
         "one Else, right after the \"}\" of its block)" +
             kRefused + "\"This Else follows no } of an If-command's block.\"\n"},
        {"IfEqual, a, 1, {\n} Else Send, x\n}\n",
         "s.aut:2:3: error: Else must be followed by \"{\" or by an If-command whose command is "
         "\"{\"" +
             kRefused + "\"Else must be followed by { or by an If-command whose command is {.\"\n"},
        {"IfEqual, a, 1, {\n}\nElse If, a, 2, {\n}\n",
         "s.aut:3:1: error: Else must be followed by \"{\" or by an If-command whose command is "
         "\"{\" (an If-command by its name: } Else IfEqual, x, 2, {)" +
             kRefused + "\"Else must be followed by { or by an If-command whose command is {.\"\n"},
        {"IfEqual, a, 1, {\n} Exit\n", "s.aut:2:3: error: only Else may follow \"}\" on its line" +
                                           kRefused + "\"Only Else may follow } on its line.\"\n"},
        {"{\n",
         "s.aut:1:1: error: a block opens only at the end of an If-command's line "
         "(IfEqual, x, 1, {)" +
             kRefused +
             "\"A block opens only as the command { at the end of an If-command's "
             "line.\"\n"},
        {"[ADLIB]\nUntitled, , IfEqual, a, 1, {\n",
         "s.aut:2:28: warning: an [ADLIB] line is one line and cannot open a block: when its "
         "condition holds, the program stops here with \"Unknown command.\"; put the lines in a "
         "subroutine and Gosub to it from the [ADLIB] line\n"},
        // The branch of an Else is checked as a command of its own.
        {"IfEqual, a, 1, {\n} Else IfMsgBox, Yess, {\n}\n",
         "s.aut:2:18: warning: IfMsgBox \"Yess\" never holds: the answers are OK, CANCEL, ABORT, "
         "RETRY, IGNORE, YES and NO\n"},
    };
    // Compares the full text, so a brace mistake that set off further findings on the lines after
    // it would fail here too.
    for (const Case& c : cases)
        EXPECT_EQ(c.findings, Findings(c.script)) << "script: " << c.script;
}

// Every brace that does not pair is reported, however many there are: 40
// of them, each at its line, in line order.
TEST(ScriptCheck, ReportsEveryBraceThatDoesNotPair) {
    // The closing braces come first and the opening ones after them. In the other order the two
    // groups would pair up and leave nothing to report.
    std::string script;
    for (int i = 0; i < 20; ++i)
        script += "}\n";
    for (int i = 0; i < 20; ++i)
        script += "IfEqual, a, 1, {\n";
    // The two kinds are collected apart, so the test asks for line order within each kind and
    // leaves open how the checker mixes the two.
    std::vector<int> closes;
    std::vector<int> opens;
    // Findings are taken in the order the checker returns them and not sorted here, which is what
    // lets the comparison below see a wrong order.
    for (const parvelc::Diagnostic& d : Diagnostics(script)) {
        // Told apart by words that only one of the two messages holds. If either message is
        // reworded, these fragments must follow, or the lists stay empty and the comparison fails.
        if (d.message.find("closes no block") != std::string::npos) closes.push_back(d.line);
        if (d.message.find("has no \"}\" to close it") != std::string::npos)
            opens.push_back(d.line);
    }
    std::vector<int> closeLines;
    std::vector<int> openLines;
    for (int i = 1; i <= 20; ++i) {
        closeLines.push_back(i);
        openLines.push_back(20 + i);
    }
    // Comparing whole vectors catches a missing brace, one reported twice and one out of order in
    // a single check.
    EXPECT_EQ(closeLines, closes);
    EXPECT_EQ(openLines, opens);
}

// Labels are found through an index, so a script of many labels checks in
// time linear in its length; the likely meaning of a missing label is
// sought within a budget of work, so that the first misspelt jumps of a
// script get a hint and thousands of them do not take minutes.
TEST(ScriptCheck, ManyLabelsAreFoundAndHintsStayWithinABudget) {
    // Two sizes with one expected text: neither the finding nor its hint may change as the number
    // of labels grows.
    for (int labels : {9000, 12000}) {
        std::string script = "IfEqual, a, 1, Goto, l" + std::to_string(labels - 1) +
                             "\nIfEqual, a, 2, Goto, Lx1\nExit\n";
        for (int i = 0; i < labels; ++i)
            script += "L" + std::to_string(i) + ":\n";
        // The missing label stands at column 22, after "IfEqual, a, 2, Goto, ". It stays an error
        // although it is behind an If-command, unlike an unknown command in the same place. "L1"
        // is "Lx1" with one letter dropped; "L11" is one letter away as well, so the test also
        // pins which of the near names is offered.
        EXPECT_EQ(
            "s.aut:2:22: error: no line defines the label \"Lx1\": when the condition "
            "holds, the program stops here with \"Unable to find requested label.\"; did you "
            "mean \"L1\"?\n",
            Findings(script))
            << labels;
    }
    // The second script is the costly case: 5,000 missing labels sought among 10,000 defined ones
    // would be 50 million comparisons of names if every jump got a full search for a hint.
    std::string script = "Exit\n";
    for (int i = 0; i < 10000; ++i)
        script += "Label" + std::to_string(i) + ":\n";
    // "Lable" has two letters of "Label" swapped, so each jump has an obvious near name. A hint
    // that is missing is then due to the budget and not to a lack of candidates.
    for (int i = 0; i < 5000; ++i)
        script += "IfEqual, a, 1, Goto, Lable" + std::to_string(i) + "\n";
    // Works on the structures, as 5,000 expected messages would be unreadable and just the first
    // and the last matter here.
    std::vector<parvelc::Diagnostic> found = Diagnostics(script);
    // The budget limits the hints and not the findings: all 5,000 jumps must still be reported. It
    // is an ASSERT because front() and back() below are undefined on an empty vector.
    ASSERT_EQ(5000u, found.size());
    // The first misspelt jump, "Lable0", comes while the budget is still full and so gets its
    // hint.
    EXPECT_NE(std::string::npos, found.front().message.find("did you mean \"Label0\"?"));
    // By the last jump the budget is spent. The finding is still there, but its message ends
    // without a suggestion.
    EXPECT_EQ(std::string::npos, found.back().message.find("did you mean"));
}

// A guess is a name that a Goto can spell: the splitter trims blanks.
TEST(ScriptCheck, NoLabelIsSuggestedThatAGotoCannotName) {
    // The line "Done :" defines a label whose name ends in a blank. It is one character away from
    // "Done" and would be the natural guess, yet writing it after Goto would give "Done" again.
    // The expected text therefore ends without a hint.
    EXPECT_EQ(
        "s.aut:1:7: error: no line defines the label \"Done\": the program stops here with "
        "\"Unable to find requested label.\"\n",
        Findings("Goto, Done\nDone :\n"));
}

// Every finding names the faulty argument or word: its column and the one
// past its end.
TEST(ScriptCheck, EachFindingNamesTheRangeOfWhatIsWrong) {
    // Pairs a script with the column ranges of all its findings. The end is one past the last
    // character, so "Sendd" in columns 1 to 5 is {1, 6}, and an escape such as the backslash and
    // "P" in "C:\Program" at columns 9 and 10 is {9, 11}.
    struct RangeCase {
        // A plain literal is enough here since none of these scripts holds a NUL byte.
        std::string script;
        std::vector<std::pair<int, int>> ranges;  // column, end column
    } cases[] = {
        {"Sendd, hi\n", {{1, 6}}},
        {"  MsgBox, 0, Title\n", {{3, 9}}},
        {"Goto, Strat\nStart:\n", {{7, 12}}},
        {"SetEnv, rate, 50%\n", {{17, 18}}},
        {"Sleep, two seconds\n", {{8, 19}}},
        {"Send, {{}{ENTR}\n", {{10, 16}}},
        {"Send, a{{}{}b\n", {{11, 13}}},
        {"Send, x\\{ENTR}\n", {{8, 15}}},
        {"FileDelete, C:\\temp\\old.txt\n", {{15, 17}, {20, 22}}},
        {"SetEnv, x, 5 ; five\n", {{14, 20}}},
        {"Exit\nlater:\nlater:\n", {{1, 7}}},
        {"EndRepeat\n", {{1, 10}}},
        {"Send, {SHIFTDOWN}a\n", {{7, 18}}},
        {"Send, Hi!\n", {{9, 10}}},
        {"IfEqual, %count%, 3, Exit\n", {{10, 17}}},
        {"SetEnv, path, x\n", {{9, 13}}},
        {"InputBox, pw, L, P, hidden\n", {{21, 27}}},
        {"MsgBox, 0, T, x\nIfMsgBox, YES, Exit\n", {{11, 14}}},
        {"Send, C:\\Program\n", {{9, 11}}},
        {"Send Hello\n", {{1, 11}}},
    };
    // The ranges are gathered for the whole script before they are compared, so an extra finding
    // anywhere in it shows up as an extra pair.
    for (const RangeCase& c : cases) {
        std::vector<std::pair<int, int>> got;
        // Keeps just the columns; the wording and the severity of messages are covered by the
        // other tests.
        for (const parvelc::Diagnostic& d : Diagnostics(c.script))
            got.push_back({d.column, d.endColumn});
        // The rendered findings are added to the failure text because pairs of numbers alone do
        // not tell which rule fired.
        EXPECT_EQ(c.ranges, got) << c.script << Findings(c.script);
    }
}

// Each rule of the checker with lines it must flag and lines it must leave
// alone (docs/checker-rules.md states them in words). A script of several
// lines sets the scene; its findings must hold the rule's words or not.
struct RuleCases {
    // Looked for as a plain substring of the message. The words must be particular to the rule: if
    // another rule's message held them too, a clean line that rightly gets that other finding
    // would fail the test.
    const char* rule;  // words that every message of the rule holds
    // A flagged script needs a finding with both the words and this severity. For the clean
    // scripts the severity is not looked at, so the words may not appear at any level.
    parvelc::Severity severity;
    // Scripts without their last line end, which the test adds. A script of several lines brings
    // what the rule needs to see, such as the MsgBox whose buttons an IfMsgBox is compared with.
    std::vector<std::string> flagged;
    // Near misses that the rule must not touch. They may still give findings of other rules: "Frob
    // Hello" is an unknown command, but it must not get the missing-comma hint.
    std::vector<std::string> clean;
};

// Backslashes need care in these lists, as C++ takes one level of escapes and the script language
// another. "C:\\temp" here is a single backslash in the script, which turns into a tab and must be
// flagged; "C:\\\\temp" is a doubled one in the script, which is a real backslash and must be left
// alone.
TEST(ScriptCheck, EachRuleFlagsItsMistakesAndLeavesMeantLinesAlone) {
    // To extend a rule, add a line that it should catch and a near neighbour that it should not.
    // Values in percent signs belong on the clean side of most rules, because what a variable
    // holds is not known when the script is checked.
    const RuleCases rules[] = {
        {"not a backslash",
         parvelc::Severity::Warning,
         {"SetEnv, logdir, C:\\temp\\logs",
          "Send, C:\\Program Files\\MyApp",
          "MsgBox, 0, Saved, Saved to C:\\temp\\report.txt",
          "RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\\\P, dir, C:\\Tools",
          "IniWrite, C:\\data, C:\\\\a.ini, s, k",
          "FileDelete, C:\\\\x\\old.txt",
          "Run, C:\\Windows\\notepad.exe",
          "FileCopy, a.txt, D:\\backup\\a.txt",
          "SetEnv, f, %dir%\\report.txt",
          "MsgBox, 0, T, Look in %dir%\\temp",
          "FileAppend, x, C:\\\\logs\\new.txt",
          "IfExist, C:\\boot.ini, Exit",
          "SetEnv, p, \\\\server\\share",
          "Send, D:\\Music",
          "IniRead, v, C:\\my.ini, s, k",
          "FileCreateDir, C:\\\\a\\b",
          "SplashTextOn, 200, 50, T, file C:\\temp\\x",
          "StringReplace, o, i, C:\\Old, new",
          "RunWait, cmd.exe /c del C:\\work\\tmp.txt",
          "FileInstall, setup.ini, C:\\Setup\\setup.ini",
          "WinSetTitle, T, , C:\\new title",
          "SetEnv, x, a\\b"},
         {"MsgBox, 0, T, Line one\\nLine two",
          "MsgBox, 0, T, Col1\\tCol2",
          "SetEnv, x, a\\, b",
          "SetEnv, x, 100\\%",
          "FileDelete, C:\\\\temp\\\\old.txt",
          "Send, {ENTER}\\n",
          "FileAppend, line\\r\\n, C:\\\\log.txt",
          "SetEnv, path2, C:\\\\tools",
          "MsgBox, 0, T, a \\; b",
          "Send, \\{",
          "SplashTextOn, 200, 50, T, one\\ntwo",
          "SetEnv, x, %a%\\,%b%",
          "InputBox, v, T, Name:\\nFirst and last",
          "StringReplace, o, i, \\n, \\t",
          "SetEnv, x, \\\\",
          "IniWrite, a\\,b, C:\\\\a.ini, s, k",
          "RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\\\P, v, x",
          "SetEnv, msg, Done\\n",
          "Send, Hello\\tWorld",
          "FileAppend, \\n, out.txt",
          "MsgBox, 0, T, Saved to C:\\\\out.txt\\tDone",
          "SetEnv, x, %dir%\\\\a\\tb"}},
        {"is a modifier key",
         parvelc::Severity::Warning,
         {"Send, Thanks! See you{ENTER}",
          "Send, 1+1=2",
          "Send, 2^3=8",
          "Send, Order #42",
          "Send, example.com!{ENTER}",
          "Send, Hello!",
          "Send, a+b",
          "Send, x^2",
          "Send, Wow!{TAB}",
          "Send, C#",
          "Send, Hi! Bye",
          "Send, 3+4",
          "Send, Item #1{ENTER}",
          "Send, Great job!!",
          "Send, e^x",
          "Send, yes+no",
          "Send, Done.{ENTER}ok!",
          "Send, {HOME}abc+d",
          "Send, Call me!",
          "Send, room #5",
          "Send, 5+5{ENTER}"},
         {"Send, ^a",
          "Send, !{F4}",
          "Send, +{TAB}",
          "Send, ^+{ESC}",
          "Send, ^c{ENTER}",
          "Send, {!}",
          "Send, Thanks{!} See you",
          "Send, 1{+}1=2",
          "Send, ^a!f^{ENTER}",
          "Send, {ENTER}^v",
          "Send, !e",
          "Send, {TAB}+{TAB}",
          "Send, ^{HOME}",
          "Send, Hello",
          "Send, {#}42",
          "Send, +a",
          "Send, ^s{TAB}!y",
          "Send, {^}",
          "Send, %text%",
          "Send, abc{ENTER}",
          "Send, ^a^c"}},
        {"starts no comment",
         parvelc::Severity::Warning,
         {"SetEnv, x, 5 ; five",
          "FileAppend, x, C:\\\\log.txt ; log it",
          "SetEnv, name, Joe ; the user",
          "WinActivate, Untitled - Notepad ; editor",
          "Send, hello ; greet",
          "IniRead, v, a.ini, s, k ; read it",
          "WinWait, Calculator ; wait",
          "Run, notepad.exe ; start",
          "SetEnv, x, abc\t; tabbed",
          "FileDelete, old.txt ; tidy",
          "IfEqual, x, 5 ; five, Exit",
          "IfInString, s, abc ; find, Exit",
          "StringReplace, o, i, a, b ; swap",
          "RegDelete, HKEY_CURRENT_USER, S, v ; gone",
          "WinClose, Notepad ; done",
          "FileCopy, a, b ; backup",
          "IfExist, a.txt ; file, Exit",
          "WinKill, App ; kill",
          "IniDelete, a.ini, s, k ; drop",
          "FileCreateDir, logs ; make",
          "RegWrite, REG_SZ, HKEY_CURRENT_USER, S, v, x ; set"},
         {"MsgBox, 0, Help, Separate items with ; (semicolon)",
          "SetEnv, x, a;b",
          "; a comment line",
          "SetEnv, x, 5",
          "MsgBox, 0, T ; t, text ; shown",
          "SplashTextOn, 200, 50, Note, use ; here",
          "FileAppend, a ; b, out.txt",
          "InputBox, v, Title ; x, Items ; one a line",
          "WinSetTitle, T, , new ; title",
          "Send, a;b",
          "SetEnv, x, ;",
          "SetEnv, x, a\\; b",
          "IniWrite, v, a.ini, s, k",
          "Sleep, 100",
          "Run, notepad.exe",
          "SetEnv, list, a;b;c",
          "Send, {;}",
          "SetEnv, x, http://a;b",
          "MsgBox, 4, Ask, Yes ; or no?",
          "SetEnv, c, x;",
          "StringReplace, o, i, ;, \\,"}},
        {"is the environment variable",
         parvelc::Severity::Warning,
         {"SetEnv, path, C:\\\\temp\\\\log.txt",
          "SetEnv, PATH, C:\\\\tools",
          "SetEnv, Temp, C:\\\\t",
          "SetEnv, TMP, x",
          "SetEnv, ComSpec, cmd",
          "SetEnv, SystemRoot, C:\\\\Windows",
          "SetEnv, windir, x",
          "SetEnv, PATHEXT, .exe",
          "SetEnv, UserProfile, C:\\\\u",
          "SetEnv, APPDATA, x",
          "SetEnv, LocalAppData, x",
          "InputBox, temp, T, Folder?",
          "StringLen, path, other",
          "RegRead, tmp, REG_SZ, "
          "HKEY_CURRENT_USER, S, v",
          "IniRead, windir, a.ini, s, k",
          "WinGetActiveTitle, path",
          "StringLeft, temp, x, 3",
          "SetEnv, ProgramFiles, x",
          "SetEnv, HomePath, x",
          "SetEnv, SystemDrive, D:",
          "MouseGetPos, temp, y",
          "FileReadLine, path, a.txt, 1"},
         {"SetEnv, PATH, %PATH%;C:\\\\tools",
          "SetEnv, path, C:\\\\tools;%path%",
          "SetEnv, logPath, C:\\\\temp\\\\log.txt",
          "SetEnv, tempDir, x",
          "SetEnv, paths, x",
          "SetEnv, x, %PATH%",
          "IfEqual, path, x, Exit",
          "StringLen, n, path",
          "SetEnv, mypath, x",
          "SetEnv, temp1, x",
          "EnvAdd, count, 1",
          "SetEnv, file, path",
          "SetEnv, Path, %Path%",
          "SetEnv, TEMP, %TEMP%\\\\mine",
          "SetEnv, %name%, x",
          "InputBox, answer, T, Path?",
          "SetEnv, Folder, x",
          "SetEnv, Comspec2, x",
          "SetEnv, userdir, x",
          "SetEnv, tmpfile, x"}},
        {"knows here",
         parvelc::Severity::Warning,
         {"InputBox, pw, Login, Password:, hidden",
          "Run, notepad.exe, , maximized",
          "SetTitleMatchMode, 3",
          "RegWrite, REG_DWROD, HKEY_CURRENT_USER, S, v, 1",
          "RunWait, x.exe, , minimized",
          "Run, a.exe, , Hide1",
          "InputBox, pw, T, P, yes",
          "SetTitleMatchMode, 0",
          "SetTitleMatchMode, exact",
          "RegRead, v, REG_DWRD, "
          "HKEY_CURRENT_USER, S, v",
          "RegWrite, SZ, HKEY_CURRENT_USER, S, v, x",
          "Run, a.exe, , normal",
          "RunWait, a.exe, , hidden",
          "InputBox, pw, T, P, true",
          "SetTitleMatchMode, contains",
          "RegWrite, REG_STRING, HKEY_CURRENT_USER, S, v, x",
          "Run, a.exe, , max min",
          "InputBox, pw, T, P, 1",
          "SetTitleMatchMode, 12",
          "RegRead, v, DWORD, HKEY_CURRENT_USER, S, v",
          "Run, a.exe, C:\\\\, maximize"},
         {"InputBox, pw, Login, Password:, hide",
          "InputBox, pw, Login, Password:, HIDE",
          "InputBox, name, Login, Name:",
          "Run, notepad.exe, , max",
          "Run, notepad.exe, , Min",
          "Run, notepad.exe, , hide",
          "Run, notepad.exe",
          "RunWait, a.exe, C:\\\\",
          "SetTitleMatchMode, 1",
          "SetTitleMatchMode, 2",
          "SetTitleMatchMode, %mode%",
          "RegWrite, REG_DWORD, HKEY_CURRENT_USER, S, v, 1",
          "RegWrite, REG_SZ, HKEY_CURRENT_USER, S, v, x",
          "RegWrite, reg_expand_sz, HKEY_CURRENT_USER, S, v, x",
          "RegWrite, REG_MULTI_SZ, HKEY_CURRENT_USER, S, v, x",
          "RegRead, v, REG_SZ, HKEY_CURRENT_USER, S, v",
          "RegRead, v, REG_BINARY, HKEY_CURRENT_USER, S, v",
          "Run, %prog%, , %how%",
          "InputBox, pw, T, P, %hide%",
          "RegRead, v, %type%, HKEY_CURRENT_USER, S, v"}},
        {"IfMsgBox",
         parvelc::Severity::Warning,
         {"MsgBox, 0, T, x\nIfMsgBox, YES, Exit",    "IfMsgBox, YES, Exit",
          "MsgBox, 4, T, x\nIfMsgBox, OK, Exit",     "MsgBox, 4, T, x\nIfMsgBox, CANCEL, Exit",
          "MsgBox, 1, T, x\nIfMsgBox, YES, Exit",    "MsgBox, 2, T, x\nIfMsgBox, OK, Exit",
          "MsgBox, 3, T, x\nIfMsgBox, OK, Exit",     "MsgBox, 5, T, x\nIfMsgBox, YES, Exit",
          "MsgBox, 0, T, x\nIfMsgBox, CANCEL, Exit", "MsgBox, 36, T, x\nIfMsgBox, OK, Exit",
          "MsgBox, 4, T, x\nIfMsgBox, YESS, Exit",   "IfMsgBox, OK, Exit",
          "MsgBox, 1, T, x\nIfMsgBox, NO, Exit",     "MsgBox, 2, T, x\nIfMsgBox, YES, Exit",
          "MsgBox, 5, T, x\nIfMsgBox, OK, Exit",     "MsgBox, 0, T, x\nIfMsgBox, NO, Exit",
          "MsgBox, 3, T, x\nIfMsgBox, ABORT, Exit",  "MsgBox, 4, T, x\nIfMsgBox, RETRY, Exit",
          "MsgBox, 1, T, x\nIfMsgBox, IGNORE, Exit", "MsgBox, 260, T, x\nIfMsgBox, OK, Exit",
          "MsgBox, 0, T, x\nIfMsgBox, maybe, Exit"},
         {"MsgBox, 4, T, x\nIfMsgBox, YES, Exit",
          "MsgBox, 4, T, x\nIfMsgBox, NO, Exit",
          "MsgBox, 0, T, x\nIfMsgBox, OK, Exit",
          "MsgBox, 1, T, x\nIfMsgBox, CANCEL, Exit",
          "MsgBox, 2, T, x\nIfMsgBox, RETRY, Exit",
          "MsgBox, 2, T, x\nIfMsgBox, ignore, Exit",
          "MsgBox, 3, T, x\nIfMsgBox, CANCEL, Exit",
          "MsgBox, 5, T, x\nIfMsgBox, RETRY, Exit",
          "MsgBox, 36, T, x\nIfMsgBox, YES, Exit",
          "MsgBox, %t%, T, x\nIfMsgBox, OK, Exit",
          "MsgBox, 4, T, x\nIfMsgBox, %answer%, Exit",
          "MsgBox, 3, T, x\nIfMsgBox, yes, Exit",
          "MsgBox, 1, T, x\nIfMsgBox, OK, Exit",
          "MsgBox, 2, T, x\nIfMsgBox, ABORT, Exit",
          "MsgBox, 4, T, x\nSleep, 1\nIfMsgBox, NO, Exit",
          "MsgBox, 0, T, x\nMsgBox, 4, T, y\nIfMsgBox, YES, Exit",
          "MsgBox, 5, T, x\nIfMsgBox, CANCEL, Exit",
          "MsgBox, 3, T, x\nIfMsgBox, NO, Exit",
          "MsgBox, 260, T, x\nIfMsgBox, NO, Exit",
          "MsgBox, 4, T, x\nIfMsgBox, YES, Goto, a\na:"}},
        {"in digits",
         parvelc::Severity::Warning,
         {"Send, {ASC abc}",   "Send, {TAB three}", "Send, {ENTER two}",      "Send, {ASC 6a}",
          "Send, {LEFT x}",    "Send, {a b}",       "Send, {DEL 3x}",         "Send, {ASC -1}",
          "Send, {SPACE ten}", "Send, {UP 1.5}",    "Send, {RIGHT -}",        "Send, {BS many}",
          "Send, {ASC 0x41}",  "Send, {ENTER 2 3}", "Send, {TAB 2x}",         "Send, {HOME a}",
          "Send, {END #}",     "Send, {PGUP five}", "Send, {ESC 1 }x{ESC y}", "Send, {F1 f}",
          "Send, {ASC A}"},
         {"Send, {ASC 65}",  "Send, {TAB 3}",   "Send, {ENTER}",       "Send, {LEFT 10}",
          "Send, {a 5}",     "Send, {ASC}",     "Send, {DEL -2}",      "Send, {ASC 0169}",
          "Send, {UP 1}",    "Send, {SPACE}",   "Send, {BS 2}{ENTER}", "Send, {TAB %n%}",
          "Send, {RIGHT 0}", "Send, {ESC 100}", "Send, {F1}",          "Send, {HOME}{END 2}",
          "Send, {PGDN 4}",  "Send, {x 2}",     "Send, {ASC 9}",       "Send, {ENTER 12}"}},
        {"lets it go",
         parvelc::Severity::Warning,
         {"Send, {SHIFTDOWN}abc",
          "Send, {CTRLDOWN}c",
          "Send, {ALTDOWN}",
          "Send, {LWINDOWN}r",
          "Send, {RWINDOWN}",
          "Send, {shiftdown}x",
          "Send, {SHIFTDOWN}\nSend, {CTRLUP}",
          "Send, {CTRLDOWN}\nSend, {ALTUP}",
          "Send, {ALTDOWN}{TAB}",
          "Send, a{SHIFTDOWN}b",
          "Send, {SHIFTDOWN}{SHIFTDOWN}",
          "Send, {LWINDOWN}\nSend, {RWINUP}",
          "Send, {CtrlDown}v",
          "Send, x\nSend, {SHIFTDOWN}",
          "Send, {ALTDOWN}f\nExit",
          "Send, {SHIFTDOWN}{CTRLDOWN}{SHIFTUP}",
          "Send, {CTRLDOWN}{SHIFTDOWN}{SHIFTUP}",
          "Send, {RWINDOWN}{LWINUP}",
          "Send, {ALTDOWN}{ALTDOWN}x",
          "Send, {SHIFTDOWN}1",
          "Send, {LWINDOWN}{LWINDOWN}"},
         {"Send, {SHIFTDOWN}abc{SHIFTUP}",
          "Send, {CTRLDOWN}c{CTRLUP}",
          "Send, {ALTDOWN}\nSend, {ALTUP}",
          "Send, {LWINDOWN}r{LWINUP}",
          "Send, {RWINDOWN}{RWINUP}",
          "Send, {shiftdown}x{SHIFTUP}",
          "Send, {SHIFTUP}",
          "Send, {CTRLDOWN}\nSend, %keys%",
          "Send, abc",
          "Send, {ALTUP}\nSend, {ALTDOWN}",
          "Send, {SHIFTDOWN}{CTRLDOWN}{CTRLUP}{SHIFTUP}",
          "Send, {DOWN}",
          "Send, {UP}",
          "Send, {PGDN}",
          "Send, {CtrlDown}v{ctrlup}",
          "Send, {SHIFTDOWN}\nGosub, up\nExit\nup:\nSend, {SHIFTUP}\nReturn",
          "Send, +a",
          "Send, ^{DOWN}",
          "Send, {ASC 65}",
          "Send, {ALTDOWN}{TAB}{ALTUP}"}},
        {"missing comma?",
         parvelc::Severity::Error,
         {"Send Hello",
          "Sleep 100",
          "Goto Start\nStart:",
          "MsgBox 0, T, x",
          "WinWait Notepad",
          "Run notepad.exe",
          "Gosub Sub\nSub:\nReturn",
          "Exit 1",
          "SetEnv x, 5",
          "WinActivate Calc",
          "FileDelete a.txt",
          "Send\tHello",
          "Repeat 3\nEndRepeat",
          "SetKeyDelay 10",
          "WinClose Calc",
          "Break Off",
          "FileCreateDir logs",
          "StringLen n, s",
          "Random r, 1, 6",
          "IfExist a.txt, Exit",
          "SetBatchLines 10"},
         {"Send, Hello",
          "Sleep, 100",
          "Goto, Start\nStart:",
          "MsgBox, 0, T, x",
          "Frob Hello",
          "Sendd Hello",
          "WinWait, Notepad",
          "Run, notepad.exe",
          "Send, Hello World",
          "Exit",
          "Return2 x",
          "Hello world",
          "SetEnv, x, Sleep 100",
          "Repeat, 3\nEndRepeat",
          "IfEqual, x, 1, Send, a",
          "Sleep, 10 20",
          "Start:",
          "StringLen, n, s",
          "Random, r, 1, 6",
          "EndRepeat2 x"}},
        {"a command word",
         parvelc::Severity::Warning,
         {"IfWinExist, Untitled - Notepad, Goto, Found\nFound:",
          "IfWinNotExist, Calc, Exit, 1",
          "IfWinActive, Calc, WinClose, Calc",
          "IfWinNotActive, Calc, WinActivate, Calc",
          "IfWinExist, Calc, Send, x",
          "IfWinExist, Calc, Gosub, Sub\nExit\nSub:\nReturn",
          "IfWinExist, A, Sleep, 10",
          "IfWinExist, A, MsgBox, 0, T, x",
          "IfWinExist, A, exit, 2",
          "IfWinExist, A, Goto, x\nx:",
          "IfWinExist, A, Run, x.exe",
          "IfWinNotExist, A, Goto, b\nb:",
          "IfWinActive, A, WinMinimize, A",
          "IfWinNotActive, A, Exit, 1",
          "IfWinExist, A, SetEnv, x, 1",
          "IfWinExist, A, WinKill, A",
          "IfWinExist, A, FileDelete, x",
          "IfWinExist, A, WinMove, A, , 0, 0",
          "IfWinExist, A, Repeat, 2",
          "IfWinExist, A, Sleep, 5",
          "IfWinExist, A, WinHide, A"},
         {"IfWinExist, Untitled - Notepad, , Goto, Found\nFound:",
          "IfWinExist, A, , Exit",
          "IfWinExist, A, Some text, Exit",
          "IfWinActive, A, , WinClose, A",
          "IfWinNotExist, A, , Run, a.exe",
          "IfWinExist, A, %t%, Exit",
          "IfWinExist, A, Send it, Exit",
          "IfWinExist, A, Goto x, Exit",
          "IfWinNotActive, A, , WinActivate, A",
          "IfWinExist, A, Exits, Exit",
          "IfEqual, x, Exit, Exit",
          "IfWinExist, Exit, , Exit",
          "IfWinExist, A, OK, Exit",
          "IfWinExist, A, Cancel, Exit",
          "IfWinExist, A, , Sleep, 10",
          "IfWinExist, A, , Gosub, s\nExit\ns:\nReturn",
          "IfWinExist, A, t, Sleep, 1",
          "IfWinActive, Send, , Exit",
          "IfWinExist, A, runner, Exit",
          "IfWinExist, A, x, MsgBox, 0, T, x"}},
    };
    // Takes each rule by itself: first the size of its two lists, then the lines it must flag,
    // then those it must not.
    for (const RuleCases& rule : rules) {
        // A floor on the number of examples, so that a rule cannot be added or cut down to a token
        // few without the test saying so.
        EXPECT_GE(rule.flagged.size(), 20u) << rule.rule;
        // The clean list has the same floor, because a rule that flags too much would otherwise
        // pass with good marks.
        EXPECT_GE(rule.clean.size(), 20u) << rule.rule;
        // One matching finding is enough for a flagged script; whatever else the checker says
        // about it is ignored.
        for (const std::string& script : rule.flagged) {
            // Starts anew for each script, so a match in one script cannot stand for the next.
            bool found = false;
            for (const parvelc::Diagnostic& d : Diagnostics(script + "\n")) {
                // Words and severity must be met by the same finding. A warning with the right
                // words does not count for a rule that promises an error.
                if (d.message.find(rule.rule) != std::string::npos && d.severity == rule.severity)
                    found = true;
            }
            // The failure prints all findings of the script, which shows at once whether the rule
            // was silent or its message has other words.
            EXPECT_TRUE(found) << rule.rule << " should flag: " << script << "\n"
                               << Findings(script + "\n");
        }
        // No finding may hold the rule's words, so every finding of the script is looked at and
        // each offender is reported.
        for (const std::string& script : rule.clean) {
            for (const parvelc::Diagnostic& d : Diagnostics(script + "\n")) {
                // npos is the passing result here: the words were not found in the message.
                EXPECT_EQ(std::string::npos, d.message.find(rule.rule))
                    << rule.rule << " should leave alone: " << script << "\n"
                    << d.message;
            }
        }
    }
}

// The checker takes arguments with its own copy of the splitter, which
// also keeps where each character came from: it must agree with the
// runtime's on every line.
TEST(ScriptCheck, ArgumentsAreTakenAsTheRuntimeTakesThem) {
    // Lines picked by hand for the edges: an empty line, blanks around commas, an escaped comma, a
    // lone backslash at the end, a line of commas alone, and escaped tabs next to real blanks,
    // where trimming and unescaping could be done in the wrong order.
    std::vector<std::string> lines = {"",   "a",   "  a , b", "a\\,b, c",  "\\t x\\t",  "x\\",
                                      "\\", ", ,", " \\  a",  "a\\n\\rb,", "%x%\\%, y", "\t\\ \t"};
    // Small on purpose, so that commas, blanks and backslashes meet often in short lines. The
    // letters n and t turn into escapes when a backslash happens to come before them, and the
    // checker's own variable mark is included so that it is carried through like the runtime does.
    const char alphabet[] = {'a', ' ', '\t', ',', '\\', 'n', 't', '%', parvelc::kVariableMark};
    // A fixed start value makes the lines the same in every run, so a failure can be repeated.
    uint32_t seed = 19;
    // The lengths go round from 0 to 12, which gives several hundred lines of each length, empty
    // ones among them.
    for (int n = 0; n < 5000; ++n) {
        std::string line;
        for (int i = 0; i < n % 13; ++i) {
            // A linear congruential generator. The unsigned arithmetic wraps at 32 bits by
            // definition, where a signed seed would overflow with undefined results.
            seed = seed * 1103515245u + 12345u;
            // Takes the upper half of the seed, since the low bits of such a generator repeat
            // after a few steps. The sizeof counts elements because they are single characters.
            line += alphabet[(seed >> 16) % sizeof alphabet];
        }
        lines.push_back(line);
    }
    for (const std::string& line : lines) {
        // Both ways of ending an argument are tried on every line: at the next comma, and at the
        // end of the line, where commas are part of the text.
        for (char delimiter : {',', kRestOfLine}) {
            // Each splitter keeps a position of its own. With a shared one the second would start
            // from wherever the first had stopped, and a difference in where the next argument
            // begins would go unseen.
            int32_t pos = 0;
            int32_t runtimePos = 0;
            // The position may equal the length of the line: after a comma at the end there is
            // still an empty argument to take, so the test is <= and not <. Four arguments are
            // enough to see whether the two keep step.
            for (int part = 0; part < 4 && pos <= int32_t(line.size()); ++part) {
                parvelc::TakenArgument arg;
                bool ended = parvelc::TakeArgument(delimiter, line, pos, arg);
                // Unescaping does not make text longer and the longest line here has 12
                // characters, so 64 bytes leave ample room. Longer test lines would need a larger
                // buffer.
                char out[64];
                // Takes the same argument as the runtime does; its text, its end position and its
                // result are then compared with the checker's one by one.
                bool runtimeEnded = ArgSplitter(delimiter, line.c_str(), out, runtimePos);
                // These are ASSERTs because the later arguments start where this one ended. Once
                // the two disagree, what follows would be noise. The brackets in the message make
                // blanks at the ends of the line visible.
                ASSERT_EQ(std::string(out), arg.value) << "[" << line << "]";
                ASSERT_EQ(runtimePos, pos) << "[" << line << "]";
                ASSERT_EQ(runtimeEnded, ended) << "[" << line << "]";
                // There is one origin more than there are characters, so the end of the argument
                // has a place in the line as well and an empty argument still has one.
                ASSERT_EQ(arg.value.size() + 1, arg.from.size());
                for (size_t k = 0; k < arg.value.size(); ++k) {
                    // A character that came from an escape is traced to the backslash and not to
                    // the letter after it. For an escaped comma the value holds "," and its origin
                    // is the backslash before it, which is what lets a finding cover the whole
                    // escape.
                    char source = line[size_t(arg.from[k])];
                    EXPECT_TRUE(source == arg.value[k] || source == '\\') << "[" << line << "]";
                }
                // After the last argument there is nothing more to take, and a rest-of-line
                // argument uses up the line in one go.
                if (ended || delimiter == kRestOfLine) break;
            }
        }
    }
}

// The checker has to cut as the program does, or every finding after a very long line would be
// wrong about what runs.
TEST(ScriptCheck, ALineOverTheLimitIsCutWhereTheProgramCutsIt) {
    std::string script = "Send, " + std::string(16384, 'a') + "\nExit\n";
    EXPECT_EQ(
        "s.aut:1:16385: warning: the line is longer than 16,384 characters: the program "
        "cuts it here and runs the rest as a line of its own\n"
        "s.aut:1:16385: error: unknown command \"aaaaaa\": " +
            kUnknown + " (the program's error box calls it line 2)\n",
        Findings(script));
}

// A file's bytes with the encoding asked for, and the two results of the check: the text to be
// stored and the findings as printed.
struct EncodingCase {
    // The script as it lies on disk, including a byte-order mark if it has one.
    std::string bytes;
    // A code page by its number, or "raw" to keep the bytes as they are.
    std::string encoding;
    // The bytes expected after conversion. Where a character has no place in the code page, a
    // question mark stands for it and the check reports an error.
    std::string stored;
    // The full printed text, empty when the bytes are kept without anything to say.
    std::string findings;
};

// Follows the text from file to stored script. UTF-8 is recognised and turned into the code page:
// C3 A9 becomes E9 and E2 82 AC becomes 80 in Windows-1252. Columns refer to characters and not to
// UTF-8 bytes: in "Send, " followed by a two-byte character and U+4E2D, the latter is reported at
// column 8, where counting bytes would give 9.
TEST(ScriptCheck, StoresTheTextAsTheProgramReadsIt) {
    // Used by two cases. The note stands at 1:1 because it is about the file as a whole, and it
    // comes before the findings of single lines.
    const std::string kStoredIn1252 =
        "s.aut:1:1: note: the UTF-8 text is stored in Windows-1252, as the program reads it\n";
    // The scripts are written as bytes in hexadecimal escapes, so the cases do not depend on how
    // this source file is encoded.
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
        {"Send, caf\xC3\xA9\n", "raw", "Send, caf\xC3\xA9\n",
         "s.aut:1:1: note: --encoding raw stores the UTF-8 bytes as they are: the program reads "
         "each character beyond ASCII as two to four characters of its code page\n"},
        // Not UTF-8: an ANSI file, kept byte for byte.
        {"Send, caf\xE9\n", "1252", "Send, caf\xE9\n", ""},
    };
    // Calls the checker directly and not through Findings, because the stored text is needed as
    // well as the diagnostics.
    for (const EncodingCase& c : cases) {
        parvelc::CheckOptions options;
        options.encoding = c.encoding;
        parvelc::CheckResult result = CheckScript(c.bytes, options);
        // Checked for the failing conversion too, so the shape of the text after an error is part
        // of what is pinned.
        EXPECT_EQ(c.stored, result.stored) << c.bytes;
        EXPECT_EQ(c.findings, parvelc::FormatDiagnostics("s.aut", result.diagnostics)) << c.bytes;
    }
}

// The checker describes each command's parameters in a table of its own, next to the one the
// runtime works from. A command added to one and forgotten in the other is caught here and not by
// a wrong finding later.
TEST(ScriptCheck, ParameterTableAgreesWithTheCommandTable) {
    // The command number indexes both tables, so their rows must stand in the same order.
    for (int32_t id = 0; id < kCommandCount; ++id) {
        const parvelc::CommandSyntax& syntax = parvelc::SyntaxOf(id);
        // An ASSERT, since the lines below read the name as text and a null pointer would end the
        // whole test program.
        ASSERT_NE(nullptr, syntax.displayName) << "no syntax row for " << kCommandTable[id].name();
        // Case is ignored because the two tables may write a name differently; a row out of place
        // still shows, as the names then differ.
        EXPECT_TRUE(EqualsNoCase(syntax.displayName, kCommandTable[id].name())) << id;
        // Every required parameter needs a description, or a message about missing parameters
        // would have none to name. The table may describe more than the minimum, which are the
        // optional ones.
        EXPECT_LE(kCommandTable[id].minParams, syntax.count) << syntax.displayName;
        // A command line argument is always the last parameter.
        for (int i = 0; i + 1 < syntax.count; ++i)
            EXPECT_NE(parvelc::ParamKind::Command, syntax.params[i].kind) << syntax.displayName;
    }
    // The usage line has three shapes. Optional parameters nest, because a later one can be given
    // only after those before it.
    EXPECT_EQ("WinWait, title [, text [, seconds]]", parvelc::SyntaxLine(Cmd::WinWait));
    // With no required parameter the bracket opens right after the command's name and takes the
    // comma in with it.
    EXPECT_EQ("Exit [, exit code]", parvelc::SyntaxLine(Cmd::Exit));
    // With all parameters required there are no brackets.
    EXPECT_EQ("MsgBox, type, title, text", parvelc::SyntaxLine(Cmd::MsgBox));
}

// Runs the whole command inside the test process: a test writes scripts into a directory of its
// own, calls Run with the arguments and then looks at the exit code, the two captured outputs and
// the files left behind.
class CheckCommandTest : public ::testing::Test {
  protected:
    // The sim keeps its state for the whole process, so it is reset before each test and not left
    // as the test before had it.
    void SetUp() override {
        sim::Reset();
        // The file that the compiling tests name with --runtime. The stream is a temporary and
        // closes at the end of the statement, so the content is on disk before any command reads
        // it.
        std::ofstream(dir_ + "/parvel.exe", std::ios::binary) << "MZ runtime image";
    }

    // Returns the full path, which serves both as the argument of the command and as the start of
    // the messages expected from it. A second call with the same name replaces the file.
    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps every byte as given; the encoding tests depend on that.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
        return dir_ + "/" + name;
    }
    // Returns the command's exit code. The program's own path is passed apart from the arguments
    // and names a file in the test directory that no test creates.
    int Run(const std::vector<std::string>& args) {
        // Both outputs are emptied first, so that a check after several runs sees the last one
        // alone.
        out_.clear();
        err_.clear();
        return parvelc::RunParvelc(args, dir_ + "/parvelc", out_, err_);
    }

    // Must stay above dir_: members are initialised in the order of their declaration, and dir_
    // asks this one for its path.
    TempDir temp_{"parvelc-check"};
    const std::string dir_ = temp_.Path();
    // What the command wrote to standard output in the last run: the help, or the report of a
    // compile.
    std::string out_;
    // What it wrote to standard error in the last run: the findings and the line that sums them
    // up.
    std::string err_;
};

// The exit code has three values: 0 when no script has an error, 1 when one has or when warnings
// are told to count, and 2 when the command line itself cannot be used. Build scripts rely on the
// difference between a faulty script and a faulty call.
TEST_F(CheckCommandTest, ExitCodeTellsWhetherAnyScriptHasAnError) {
    std::string good = Write("good.aut", "Sleep, 10\n");
    std::string warned = Write("warned.aut", "Sleep, ten\n");
    std::string bad = Write("bad.aut", "Sleep, 10\nFrob\n");
    // A warning alone leaves the code at 0.
    EXPECT_EQ(0, Run({"--check", good, warned}));
    // Findings go to standard error, as a compile's do.
    EXPECT_EQ("", out_);
    // The script without findings adds no line of its own but is counted in the total: "2 scripts"
    // although one is named. Singular and plural follow the numbers.
    EXPECT_EQ(warned +
                  ":1:8: warning: \"ten\" is not a number: Sleep takes its milliseconds as 0\n"
                  "parvelc: 0 errors, 1 warning in 2 scripts\n",
              err_);
    // The same two scripts fail once warnings count, and the option is accepted after the scripts.
    EXPECT_EQ(1, Run({"--check", good, warned, "--warnings-as-errors"}));
    EXPECT_NE(std::string::npos, err_.find("(warnings count as errors)"));
    // The short form does the same as the long one.
    EXPECT_EQ(1, Run({"--check", warned, "-Werror"}));
    // Without a warning there is nothing to raise, so the strict option does not fail a script
    // that is in order.
    EXPECT_EQ(0, Run({"--check", good, "-Werror"}));
    // One script with an error decides the code for the whole call, whatever the others are.
    EXPECT_EQ(1, Run({"--check", good, bad}));
    EXPECT_NE(std::string::npos, err_.find(bad + ":2:1: error: unknown command \"Frob\""));
    EXPECT_EQ(1, Run({bad, "--check"}));  // the option may follow the script
    // A script that cannot be read is a finding about that script, at 1:1, and gives 1. It is not
    // treated as a wrong command line, which would be 2.
    EXPECT_EQ(1, Run({"--check", dir_ + "/missing.aut"}));
    EXPECT_EQ(dir_ +
                  "/missing.aut:1:1: error: cannot read the file: No such file or directory\n"
                  "parvelc: 1 error, 0 warnings in 1 script\n",
              err_);
    // The word for keeping the bytes is taken in capitals too.
    EXPECT_EQ(0, Run({"--check", good, "--encoding", "RAW"}));
    // From here on the calls themselves are wrong and give 2, first a check with no script to look
    // at.
    EXPECT_EQ(2, Run({"--check"}));
    // A code page that the command does not know is refused before any script is judged.
    EXPECT_EQ(2, Run({"--check", good, "--encoding", "cp9999"}));
    // A check writes no program, so naming an output file contradicts it.
    EXPECT_EQ(2, Run({"--check", good, "-o", "x.exe"}));
    // An added file is given as NAME=PATH; without the equals sign there is no path to read.
    EXPECT_EQ(2, Run({"--check", good, "--add", "nothing"}));
}

// Asking for help is not a mistake, so all three spellings give 0 and write to standard output.
// Just the parts that must not get lost are looked for, which leaves the rest of the text free to
// change.
TEST_F(CheckCommandTest, HelpNamesTheCheckAndTheReference) {
    for (const char* word : {"--help", "-h", "/?"}) {
        EXPECT_EQ(0, Run({word})) << word;
        EXPECT_NE(std::string::npos, out_.find("parvelc --check SCRIPT...")) << word;
        EXPECT_NE(std::string::npos, out_.find("docs/reference.md")) << word;
        EXPECT_NE(std::string::npos, out_.find("--warnings-as-errors")) << word;
    }
}

// FileInstall takes its source when the script is compiled, so a source that is not there can be
// reported without running anything.
TEST_F(CheckCommandTest, CheckFindsUnreadableFileInstallSources) {
    // Lies beside the script, and the test does not change the current directory: the bare name in
    // the script has to be found from where the script is.
    Write("here.txt", "data");
    std::string script =
        Write("s.aut", "FileInstall, here.txt, C:\\\\x\nFileInstall, gone.txt, C:\\\\y\n");
    EXPECT_EQ(1, Run({"--check", script}));
    EXPECT_EQ(std::string::npos, err_.find(":1:"));
    // Column 14 is the start of the source name after "FileInstall, ", so the finding points at
    // the argument and not at the command.
    EXPECT_NE(
        std::string::npos,
        err_.find(script + ":2:14: error: the FileInstall source \"gone.txt\" cannot be read"));
    // A source given with --add is found as the compile finds it.
    EXPECT_EQ(0, Run({"--check", script, "--add", "gone.txt=" + dir_ + "/here.txt"})) << err_;
    // Adding a file satisfies the script only if the file can be read; a name that leads nowhere
    // is still an error.
    EXPECT_EQ(1, Run({"--check", script, "--add", "gone.txt=" + dir_ + "/nothing.txt"}));
    // The message names the path given with --add, as that is what has to be corrected.
    EXPECT_NE(std::string::npos, err_.find("cannot read " + dir_ + "/nothing.txt"));
}

// Messages go to a terminal in UTF-8 while the script may be in a code page, so quoted parts are
// converted on the way out. These scripts cover a file that mixes both, one in the code page
// alone, and a file name that is UTF-8 already.
TEST_F(CheckCommandTest, MessagesQuoteTheScriptInUtf8) {
    // The first line is valid UTF-8 but the lone EF of the second is not, so the file as a whole
    // does not count as UTF-8. The check must still report the unknown commands.
    std::string script = Write("s.aut", "Sendd, caf\xC3\xA9\nSendd, na\xEFve\n");
    EXPECT_EQ(1, Run({"--check", script}));
    EXPECT_NE(std::string::npos, err_.find("unknown command \"Sendd\""));
    // The single byte E9 is not valid UTF-8 and so is read as a character of Windows-1252. In the
    // message it has to come out as the two bytes C3 A9.
    std::string ansi = Write("a.aut", "caf\xE9\n");
    EXPECT_EQ(1, Run({"--check", ansi}));
    EXPECT_NE(std::string::npos, err_.find("\"caf\xC3\xA9\"")) << err_;
    // The file's own name is not converted.
    std::string named = Write("na\xC3\xAFve.aut", "caf\xE9\n");
    EXPECT_EQ(1, Run({"--check", named}));
    // A result of 0 means the output starts with the path exactly as it was given. Had the name
    // been converted like the quoted text, its C3 AF would have been taken for two characters and
    // written as four bytes.
    EXPECT_EQ(0u, err_.find(named + ":1:1: error: unknown command \"caf\xC3\xA9\"")) << err_;
}

// Runs the command without --check, where it compiles. The strict option must then stop the
// compile and not merely change the exit code.
TEST_F(CheckCommandTest, CompileRefusesWarningsWhenTold) {
    std::string script = Write("s.aut", "Sleep, ten\n");
    // The script has a warning and no error, so it is the option alone that makes this run fail.
    EXPECT_EQ(1, Run({script, "--runtime", dir_ + "/parvel.exe", "-Werror"}));
    // The output takes the script's name with .exe and lies beside it; a refused compile must not
    // leave one there.
    EXPECT_FALSE(fs::exists(dir_ + "/s.exe"));
    // The refusal names the option, so that a user who sees nothing but a warning knows why no
    // program was made.
    EXPECT_NE(std::string::npos, err_.find("--warnings-as-errors counts as errors"));
    // The same script compiles without the option, which shows that the warning by itself is no
    // obstacle.
    EXPECT_EQ(0, Run({script, "--runtime", dir_ + "/parvel.exe"}));
    // Writes over the program of the run before, and takes "Raw" in mixed case as well.
    EXPECT_EQ(0, Run({script, "--runtime", dir_ + "/parvel.exe", "--encoding", "Raw"}));
}

TEST_F(CheckCommandTest, CompileStopsAtAnErrorUnlessTold) {
    std::string script = Write("s.aut", "Sleep, ten\nFrob\n");
    // No output name is passed in this test, so this is where the default one is expected.
    std::string program = dir_ + "/s.exe";
    EXPECT_EQ(1, Run({script, "--runtime", dir_ + "/parvel.exe"}));
    // Must be looked at before the run with --no-check below, which does create the file.
    EXPECT_FALSE(fs::exists(program));
    // The warning is shown as well, although the error alone decides.
    EXPECT_NE(std::string::npos, err_.find(script + ":1:8: warning:"));
    EXPECT_NE(std::string::npos, err_.find(script + ":2:1: error: unknown command"));
    // Without the check the same script compiles, since an unknown command stops the program only
    // when that line runs.
    EXPECT_EQ(0, Run({script, "--runtime", dir_ + "/parvel.exe", "--no-check"}));
    EXPECT_TRUE(fs::exists(program));
    // The warning is gone too: the option skips the findings altogether and does not just stop
    // them from counting.
    EXPECT_EQ("", err_);
}

// Connects the conversion with the compile: the program must hold the converted text and not the
// bytes of the file, and a compile that succeeds still has to show its notes and warnings.
TEST_F(CheckCommandTest, CompileStoresTheConvertedTextAndShowsWarnings) {
    // The file has 26 bytes. Dropping the three of the byte-order mark and storing the two-byte
    // character as one leaves 22, the size that the report is expected to show below.
    std::string script = Write("s.aut", "\xEF\xBB\xBFSend, caf\xC3\xA9\nSleep, ten\n");
    std::string program = dir_ + "/s.exe";
    // An ASSERT with the messages attached: the checks after it describe a successful compile and
    // would mislead if it had failed.
    ASSERT_EQ(0, Run({script, "--runtime", dir_ + "/parvel.exe"})) << err_;
    EXPECT_NE(std::string::npos, err_.find(script + ":1:1: note: the UTF-8 byte-order mark"));
    EXPECT_NE(std::string::npos, err_.find(script + ":2:8: warning:"));
    // The stored script is 1252 text of 22 bytes: "Send, caf\xE9\nSleep, ten\n".
    EXPECT_NE(std::string::npos, out_.find("        22  >PARVEL SCRIPT<")) << out_;
    // One character that Windows-1252 does not have.
    Write("u.aut", "Send, \xE4\xB8\xAD\n");
    // Skipping the check does not skip the conversion. Text that has no form in the code page
    // would be stored as something else, so the compile is refused even with --no-check.
    EXPECT_EQ(1, Run({dir_ + "/u.aut", "--runtime", dir_ + "/parvel.exe", "--no-check"}));
    EXPECT_NE(std::string::npos, err_.find("U+4E2D has no place in Windows-1252"));
    // The refusal comes before the output is written.
    EXPECT_FALSE(fs::exists(dir_ + "/u.exe"));
    // Keeping the bytes is the way out that the message offers, and with it the same file
    // compiles.
    EXPECT_EQ(0, Run({dir_ + "/u.aut", "--runtime", dir_ + "/parvel.exe", "--encoding", "raw"}));
}

// The fuzz corpus and the examples on the sim, with a Notepad to meet:
// each in a sandbox of its own and within a bound of key and mouse events,
// as the fuzz target runs them (the corpus deletes files and sends
// billions of keys on purpose).
class CheckedCorpusTest : public ScriptTest {};

// Runs every script of the two folders in one test, each from a fresh state. The order inside the
// loop matters: reset, then the limits, then the sandbox, and only then the script, because these
// scripts may neither reach real files nor run without an end.
TEST_F(CheckedCorpusTest, LinesThatRunHaveNoErrors) {
    // The paths are gathered before anything runs, so the listing is finished by the time scripts
    // start to change directories and files.
    std::vector<fs::path> scripts;
    // A new file in either folder is picked up without a change here. The iterator gives the
    // entries in no fixed order, so no script may depend on another having run before it.
    for (const char* folder : {"/tests/fuzz/scripts", "/examples"}) {
        for (const auto& entry : fs::directory_iterator(std::string(PARVEL_SOURCE_DIR) + folder))
            scripts.push_back(entry.path());
    }
    // Guards against a test that passes because it found nothing: with empty folders the loop
    // below would not run at all.
    ASSERT_GE(scripts.size(), 3u);
    for (const fs::path& path : scripts) {
        // Adds the script's path to every failure inside the loop, including those reported from
        // functions called there.
        SCOPED_TRACE(path.string());
        // All scripts share one process, so variables, windows and settings of the script before
        // must not carry over.
        ResetProgramState();
        // The three limits end a script that would not end by itself: virtual time stops one that
        // sleeps or waits, the event limit one that sends keys without delay, and the line limit
        // one whose lines cost no time.
        sim::SetTimeLimit(60000);
        sim::SetEventLimit(fuzz_run::kEventLimit);
        sim::SetLineLimit(fuzz_run::kLineLimit);
        std::string error;
        // An ASSERT for a reason: if the sandbox cannot be opened, no script may run at all, since
        // some of them delete files.
        ASSERT_TRUE(sim::OpenSandbox(&error)) << error;
        // Gives relative paths in the scripts a fixed place inside the sandbox.
        sim::SetCurrentDir("C:\\script");
        // A window with this title lets scripts that wait for or activate Notepad get past that
        // line and not spend their time limit on it.
        sim::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
        // Puts the window in front, so that keys sent before any window is activated have
        // somewhere to go.
        sim::SetForeground(notepad);
        // Binary mode, because line ends and odd bytes are part of what these scripts test.
        std::ifstream in(path, std::ios::binary);
        // The parentheses around the first iterator are needed: without them the line would
        // declare a function and not a string.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Run(text);
        // Closed within the loop, so that the next script opens an empty one of its own and finds
        // no files left by this script.
        sim::CloseSandbox(false);
        // A script in which no line ran without an error would say nothing about the checker, so
        // at least one is required.
        EXPECT_FALSE(LinesRunWithoutError().empty());
    }
}

}  // namespace

// Control names must be a class with a number, an id or a class with its text. The forms class:,
// program: and id: count in window titles once some line may have turned them on: a SetTitleForms
// behind one or two If-commands is enough, and so is one whose value is a variable, while Off is
// not. This keeps scripts quiet whose setting cannot be known before they run. Once the forms
// count, one without its value or given twice is reported, as no window can match it.
TEST(ScriptCheck, KnowsTheControlNamesAndTheWindowForms) {
    // Findings for ControlSend point at the key and not at the argument: in
    // "Dear{CTRLDOWN}s{CTRLUP}" the text starts at column 33 and the brace is reported at 37. The
    // key that releases Ctrl gives no second finding.
    const Case cases[] = {
        {"ControlGetText, t, Untitled, , Edit1\nControlClick, Untitled, , #1002, Right, 2\n"
         "ControlCheck, Options, , Button:Word wrap, On\nControlSend, Untitled, , Edit1, "
         "+abc{Enter}\n",
         ""},
        {"ControlGetText, t, Untitled, , Edit\n",
         "s.aut:1:32: warning: \"Edit\" names no control: write its class and number (Edit1), its "
         "id (#1002) or its class and exact text (Button:OK); ControlGetText would give "
         "ERRORLEVEL 1\n"},
        {"ControlFocus, Find, , #x\n",
         "s.aut:1:23: warning: \"#x\" names no control: write its class and number (Edit1), its id "
         "(#1002) or its class and exact text (Button:OK); ControlFocus would give ERRORLEVEL "
         "1\n"},
        {"ControlClick, Find, , Button1, Double\n",
         "s.aut:1:32: warning: \"Double\" is not a word ControlClick knows here (Left, Right or "
         "Middle): it clicks with the left button\n"},
        {"ControlSend, Untitled, , Edit1, ^s\n",
         "s.aut:1:33: warning: \"^\" cannot be posted to a control: ControlSend leaves out the "
         "keys it modifies; activate the window (WinActivate) and use Send for them\n"},
        // At the key, wherever it stands in the keys.
        {"ControlSend, Untitled, , Edit1, Dear{CTRLDOWN}s{CTRLUP}\n",
         "s.aut:1:37: warning: \"{CTRLDOWN}\" cannot be posted to a control: ControlSend leaves "
         "out the keys it modifies; activate the window (WinActivate) and use Send for them\n"},
        // After text, "!" is left out by ControlSend, not pressed as Alt as Send does.
        {"ControlSend, Untitled, , Edit1, Hi there! Bye\n",
         "s.aut:1:41: warning: \"!\" cannot be posted to a control: ControlSend leaves out the "
         "keys it modifies; activate the window (WinActivate) and use Send for them\n"},
        {"ControlSend, Untitled, , Edit1, {Home}^s\n",
         "s.aut:1:39: warning: \"^\" cannot be posted to a control: ControlSend leaves out the "
         "keys it modifies; activate the window (WinActivate) and use Send for them\n"},
        // A form without the setting is a plain title, as it always was.
        {"WinWait, class:Notepad\n",
         "s.aut:1:10: warning: \"class:Notepad\" reads as a plain title: the window forms "
         "(class:, program:, id:) are read only after SetTitleForms, On\n"},
        {"SetTitleForms, On\nWinWait, class:Notepad program:notepad.exe Untitled\n"
         "IfWinExist, id:42, , Exit\n",
         ""},
        // Turned on by an If-command's command, or by a variable's value.
        {"IfEqual, x, , SetTitleForms, On\nWinWait, class:Notepad, , 1\n", ""},
        {"IfEqual, x, , IfNotEqual, y, 1, SetTitleForms, On\nWinWait, class:Notepad, , 1\n", ""},
        {"SetEnv, m, On\nSetTitleForms, %m%\nWinWait, class:Notepad, , 1\n", ""},
        {"IfEqual, x, , SetTitleForms, Off\nWinWait, class:Notepad, , 1\n",
         "s.aut:2:10: warning: \"class:Notepad\" reads as a plain title: the window forms "
         "(class:, program:, id:) are read only after SetTitleForms, On\n"},
        // The adlib line's own title too.
        {"Exit\n[ADLIB]\nclass:Dialog, , Send, {Enter}\n",
         "s.aut:3:1: warning: \"class:Dialog\" reads as a plain title: the window forms "
         "(class:, program:, id:) are read only after SetTitleForms, On\n"},
        {"SetTitleForms, On\nExit\n[ADLIB]\nclass:Dialog program:app.exe, , Send, {Enter}\n", ""},
        {"SetTitleForms, On\nExit\n[ADLIB]\nid:x, , Send, {Enter}\n",
         "s.aut:4:1: warning: \"id:x\" finds no window: each of class:NAME, program:FILE and "
         "id:NUMBER needs its value, id a decimal number, each at most once\n"},
        {"SetTitleForms, On\nWinActivate, class:Notepad class:Edit\n",
         "s.aut:2:14: warning: \"class:Notepad class:Edit\" finds no window: each of class:NAME, "
         "program:FILE and id:NUMBER needs its value, id a decimal number, each at most once\n"},
    };
    // As in the tests above, the full text is compared, so an empty expectation also proves that
    // no other rule objects to these commands.
    for (const Case& c : cases)
        EXPECT_EQ(c.findings, Findings(c.script)) << c.script;
}
