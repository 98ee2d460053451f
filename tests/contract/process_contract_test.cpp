// Programs the script starts: starting, the exit code once ended, and the
// shutdown request. The programs started are arranged by the driver.
#include <ctype.h>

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

struct Listed {
    const char* wanted;  // a program name, compared without regard to case
    uint32_t id;         // set when found
    uint32_t count;
    bool ownSeen;
};

bool Visit(uint32_t id, const char* name, void* context) {
    Listed* listed = static_cast<Listed*>(context);
    ++listed->count;
    if (id == OwnProcessId()) listed->ownSeen = true;
    std::string a = name, b = listed->wanted;
    for (char& c : a)
        c = char(tolower(static_cast<unsigned char>(c)));
    for (char& c : b)
        c = char(tolower(static_cast<unsigned char>(c)));
    if (a == b) listed->id = id;
    return true;
}

Listed ListFor(const char* name) {
    Listed listed = {name, 0, 0, false};
    EnumerateProcesses(Visit, &listed);
    return listed;
}

// Starts a program from its own file; its process id once listed, or 0.
uint32_t StartNamed(const char* fileName, uint32_t ms, const char* title, contract::Manner manner,
                    Process* process) {
    std::string line = contract::OtherProgramNamed(fileName, 0, ms, title, manner);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    *process = StartProgram(buffer.data(), nullptr, kShowNormal);
    if (*process == nullptr) return 0;
    for (int i = 0; i < 100; ++i) {
        uint32_t id = ListFor(fileName).id;
        if (id != 0) return id;
        SleepMs(50);
    }
    return 0;
}

TEST_F(ProcessContract, TheListHoldsTheOwnProcessAndAStartedOneByItsFileName) {
    ASSERT_NE(0u, OwnProcessId());
    Listed before = ListFor("ParvelListedChild.exe");
    EXPECT_TRUE(before.ownSeen);
    EXPECT_EQ(0u, before.id);
    Process process = nullptr;
    uint32_t id =
        StartNamed("ParvelListedChild.exe", 1500, nullptr, contract::Manner::Polite, &process);
    ASSERT_NE(0u, id);
    EXPECT_NE(OwnProcessId(), id);
    // The name comes without a directory, found without regard to case.
    EXPECT_EQ(id, ListFor("parvellistedchild.EXE").id);
    EXPECT_EQ(0, WaitForEnd(process));
    CloseProcess(process);
    for (int i = 0; i < 40 && ListFor("ParvelListedChild.exe").id != 0; ++i)
        SleepMs(50);
    EXPECT_EQ(0u, ListFor("ParvelListedChild.exe").id);
}

TEST_F(ProcessContract, EndingAProcessAsksItsWindowFirstThenForces) {
    // A window that closes when asked: the program ends as it would.
    Process polite = nullptr;
    uint32_t id = StartNamed("ParvelPoliteChild.exe", 20000, "Parvel polite child",
                             contract::Manner::Polite, &polite);
    ASSERT_NE(0u, id);
    ASSERT_NE(nullptr, contract::WaitForWindow("Parvel polite child"));
    EXPECT_TRUE(EndProcess(id, 3000, nullptr));
    EXPECT_EQ(0, WaitForEnd(polite));
    CloseProcess(polite);

    // One that holds out is ended by force after the bound, with exit code 1.
    Process stubborn = nullptr;
    id = StartNamed("ParvelStubbornChild.exe", 20000, "Parvel stubborn child",
                    contract::Manner::Stubborn, &stubborn);
    ASSERT_NE(0u, id);
    ASSERT_NE(nullptr, contract::WaitForWindow("Parvel stubborn child"));
    uint32_t start = TickCount();
    EXPECT_TRUE(EndProcess(id, 300, nullptr));
    EXPECT_GE(TickCount() - start, 250u);
    EXPECT_EQ(1, WaitForEnd(stubborn));
    CloseProcess(stubborn);
    // Ended, it is no longer there to end.
    EXPECT_FALSE(EndProcess(id, 100, nullptr));
}

TEST_F(ProcessContract, TheRunningProgramNeverEndsItself) {
    EXPECT_FALSE(EndProcess(OwnProcessId(), 100, nullptr));
    EXPECT_FALSE(EndProcess(0, 100, nullptr));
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
