// Programs the script starts: starting, the exit code once ended, and the
// shutdown request. The programs started are arranged by the driver.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/process.h"
#include "platform/timing.h"
#ifndef _WIN32
#include "platform/sim/sim.h"
#endif

using namespace platform;

namespace {

class ProcessContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
};

// Waits up to 20 s for the process to end; its exit code, or -2 when it
// did not end.
int32_t WaitForEnd(Process process) {
    int32_t code = -2;
    for (int i = 0; i < 400; ++i) {
        if (ProcessEnded(process, &code)) return code;
        SleepMs(50);
    }
    return -2;
}

TEST_F(ProcessContract, AStartedProgramRunsThenGivesItsExitCode) {
    for (int32_t exitCode : {0, 7, 259}) {
        // The system may write into the command line: it gets a buffer.
        std::string line = contract::OtherProgram(exitCode, 1000);
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        Process process = StartProgram(buffer.data(), nullptr, kShowNormal);
        ASSERT_NE(nullptr, process) << exitCode;
        int32_t code = -5;
        EXPECT_FALSE(ProcessEnded(process, &code)) << exitCode;
        EXPECT_EQ(exitCode, WaitForEnd(process));
        int32_t again = -5;
        EXPECT_TRUE(ProcessEnded(process, &again));  // stays ended
        EXPECT_EQ(exitCode, again);
        CloseProcess(process);
    }
}

TEST_F(ProcessContract, UnknownProgramsAndMissingDirectoriesStartNothing) {
    EXPECT_EQ(nullptr, contract::StartCommandLine("parvel-no-such-program.exe"));
    EXPECT_EQ(nullptr, contract::StartCommandLine(contract::OtherProgram(0, 10),
                                                  "C:\\parvel-no-such-directory"));
}

TEST_F(ProcessContract, TheShutdownRightIsHeld) { EXPECT_TRUE(EnableShutdownPrivilege()); }

#ifndef _WIN32
// Under Wine a shutdown request would end every other program of the
// prefix; the sim records it.
TEST_F(ProcessContract, AShutdownRequestCarriesItsFlags) {
    RequestShutdown(0x5);
    ASSERT_EQ(1u, sim::ShutdownRequests().size());
    EXPECT_EQ(0x5u, sim::ShutdownRequests()[0]);
}
#endif

}  // namespace
