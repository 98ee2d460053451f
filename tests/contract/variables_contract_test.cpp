// Variables and the programs a script starts: the script's variables live
// in the program's own table, and a child started by Run or RunWait must
// still inherit every one of them, with its last value, and find no value
// in one the script set empty. The child lists what it inherited: on
// Windows the system's command interpreter writes `set` into a file, on the
// sim the start record holds the environment it was given.
#include <stdio.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/timing.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/sim/sim.h"
#endif

namespace {

// Names in upper case; a value as the child found it.
using Listing = std::map<std::string, std::string>;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

#if defined(_WIN32)

std::string ListingPath() {
    char directory[MAX_PATH];
    DWORD length = GetTempPathA(sizeof directory, directory);
    if (length == 0 || length >= sizeof directory) return "parvel_env_listing.txt";
    return std::string(directory) + "parvel_env_listing.txt";
}

// A command line that makes the child list its environment.
std::string ListingCommand() {
    DeleteFileA(ListingPath().c_str());
    return "cmd.exe /c set > \"" + ListingPath() + "\"";
}

Listing ReadListing() {
    Listing listing;
    FILE* file = fopen(ListingPath().c_str(), "r");
    if (file == nullptr) return listing;
    char line[4096];
    while (fgets(line, sizeof line, file) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        size_t equals = text.find('=', 1);
        if (equals != std::string::npos)
            listing[Upper(text.substr(0, equals))] = text.substr(equals + 1);
    }
    fclose(file);
    return listing;
}

#else

std::string ListingCommand() {
    sim::AddProgram("listenv", 0, 10);
    return "listenv";
}

Listing ReadListing() {
    Listing listing;
    if (sim::Started().empty()) return listing;
    for (const auto& entry : sim::Started().back().environment)
        listing[Upper(entry.first)] = entry.second;
    return listing;
}

#endif

// A script line as the step engine runs it: expanded, then dispatched.
void Line(const std::string& text) {
    interpreter.LineNumber = 1;
    CopyText(interpreter.LineText, text.c_str());
    ASSERT_TRUE(ExpandVariables(interpreter.LineText)) << text;
    int32_t pos = 0;
    interpreter.Dispatch(interpreter.LineText, pos);
}

// Runs the listing child with RunWait, waits for it and returns what it saw.
Listing RunListingChild() {
    std::string command;
    for (char c : ListingCommand()) {  // escaped, as a script would write it
        if (c == '\\' || c == ',' || c == '%') command += '\\';
        command += c;
    }
    Line("RunWait, " + command);
    EXPECT_EQ(Exec::RunWait, interpreter.ExecState);
    if (interpreter.ExecState != Exec::RunWait) return Listing();
    int32_t code = 0;
    for (int i = 0; i < 1000 && !platform::ProcessEnded(interpreter.ChildProcess, &code); ++i)
        platform::SleepMs(10);
    platform::CloseProcess(interpreter.ChildProcess);
    interpreter.ChildProcess = nullptr;
    interpreter.ExecState = Exec::Running;
    return ReadListing();
}

TEST(VariablesContract, AStartedProgramSeesTheScriptsVariablesAndNoValueInAnEmptiedOne) {
    contract::Setup();
    interpreter.SetInitialValues();
    // What the program inherited from its own parent.
    ASSERT_TRUE(platform::SetEnvVar("PARVEL_CONTRACT_GONE", "inherited"));
    ASSERT_TRUE(platform::SetEnvVar("PARVEL_CONTRACT_KEPT", "inherited too"));
    Line("SetEnv, Parvel_Contract_Set, first");
    Line("SetEnv, PARVEL_CONTRACT_SET, a\\, b c");  // the same variable: its last value
    Line("SetEnv, PARVEL_CONTRACT_GONE,");
    Line("SetEnv, PARVEL_CONTRACT_COPY, %PARVEL_CONTRACT_KEPT%!");
    Line("EnvAdd, PARVEL_CONTRACT_SUM, 7");

    Listing first = RunListingChild();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ("a, b c", first["PARVEL_CONTRACT_SET"]);
    EXPECT_EQ("inherited too!", first["PARVEL_CONTRACT_COPY"]);
    EXPECT_EQ("inherited too", first["PARVEL_CONTRACT_KEPT"]);
    EXPECT_EQ("7", first["PARVEL_CONTRACT_SUM"]);
    // Set empty: the inherited value is gone, the child finds none.
    EXPECT_EQ("", first["PARVEL_CONTRACT_GONE"]);

    // What changes after a start reaches the next child too, the outcome
    // a command reports among it.
    Line("SetEnv, PARVEL_CONTRACT_SET, second");
    Line("SetEnv, PARVEL_CONTRACT_KEPT,");
    Line("SetEnv, PARVEL_CONTRACT_GONE, back");
    ErrorLevel(-5);
    Listing second = RunListingChild();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ("second", second["PARVEL_CONTRACT_SET"]);
    EXPECT_EQ("", second["PARVEL_CONTRACT_KEPT"]);
    EXPECT_EQ("back", second["PARVEL_CONTRACT_GONE"]);
    EXPECT_EQ("-5", second["ERRORLEVEL"]);
}

#if defined(_WIN32)
// Names beyond ASCII match as the system matches them: \xE9 and \xC9 are
// e and E with an acute accent in the Windows code page.
TEST(VariablesContract, NamesBeyondAsciiMatchWithoutRegardToCaseAsTheSystemMatchesThem) {
    contract::Setup();
    interpreter.SetInitialValues();
    Line("SetEnv, Parvel_\xE9t\xE9, summer");
    char value[16];
    GetVariable("PARVEL_\xC9T\xC9", value, 15);
    EXPECT_STREQ("summer", value);
}
#endif

}  // namespace
