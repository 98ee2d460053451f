// Variables and the programs a script starts: a child inherits every
// variable the script set, with its last value, and none that it removed.
#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "interp/interpreter.h"
#include "interp/variables.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/timing.h"

namespace {

// Writes `text` with backslashes and commas escaped, as a script would.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ',' || c == '%') out += '\\';
        out += c;
    }
    return out;
}

void Line(const std::string& text) {
    interpreter.LineNumber = 1;
    CopyText(interpreter.LineText, text.c_str());
    ASSERT_TRUE(ExpandVariables(interpreter.LineText)) << text;
    int32_t pos = 0;
    interpreter.Dispatch(interpreter.LineText, pos);
}

TEST(VariablesContract, AStartedProgramSeesTheScriptsVariablesAndNotARemovedOne) {
    contract::Setup();
    interpreter.SetInitialValues();
    // What the program inherited from its own parent.
    ASSERT_TRUE(platform::SetEnvVar("PARVEL_CONTRACT_GONE", "inherited"));
    ASSERT_TRUE(platform::SetEnvVar("PARVEL_CONTRACT_KEPT", "inherited too"));
    Line("SetEnv, Parvel_Contract_Set, first");
    Line("SetEnv, PARVEL_CONTRACT_SET, a\\, b c");  // one variable, the last value
    Line("SetEnv, PARVEL_CONTRACT_GONE,");
    Line("SetEnv, PARVEL_CONTRACT_COPY, %PARVEL_CONTRACT_KEPT%!");
    Line("RunWait, " + Escaped(contract::EnvironmentDumpCommand()));
    ASSERT_EQ(Exec::RunWait, interpreter.ExecState);
    int32_t code = 0;
    for (int i = 0; i < 1000 && !platform::ProcessEnded(interpreter.ChildProcess, &code); ++i)
        platform::SleepMs(10);
    platform::CloseProcess(interpreter.ChildProcess);
    interpreter.ExecState = Exec::Running;

    std::map<std::string, std::string> seen = contract::ReadEnvironmentDump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ("a, b c", seen["PARVEL_CONTRACT_SET"]);
    EXPECT_EQ("inherited too!", seen["PARVEL_CONTRACT_COPY"]);
    EXPECT_EQ("inherited too", seen["PARVEL_CONTRACT_KEPT"]);
    EXPECT_EQ("", seen["PARVEL_CONTRACT_GONE"]);  // set empty: no value left
}

}  // namespace
