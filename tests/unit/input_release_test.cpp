// However the program ends, the keyboard and mouse go back to the user: no
// key that the Send language holds down stays down, and input blocked by
// BlockInput is unblocked, before an error box appears and otherwise before
// the process ends.
#include <string>
#include <vector>

#include "package/script_store.h"
#include "platform/desktop.h"
#include "resources/resource_ids.h"
#include "test_support.h"

namespace {

constexpr uint8_t kHeldKeys[] = {0x10, 0x11, 0x12, 0x5B, 0x5C};  // Shift Ctrl Alt LWin RWin
const char kHoldAll[] =
    "BlockInput, On\nSend, {CTRLDOWN}{SHIFTDOWN}{ALTDOWN}{LWINDOWN}{RWINDOWN}\n";
const char kKeepRunning[] = "loop:\nSleep, 1000\nGoto, loop\n";

std::vector<std::string> trace;
void Record(const char* kind, const std::string& text) { trace.push_back(kind + (": " + text)); }

class InputReleaseTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        trace.clear();
        sim::SetTraceSink(Record);
    }
    void TearDown() override { sim::SetTraceSink(nullptr); }
    int Run(const std::string& script) {
        scriptStore.FileLines(script.data(), uint32_t(script.size()));
        return ProgramMainWithLoadedScript("");
    }
    static void PostToMain(uint32_t message, uintptr_t wparam) {
        platform::PostWindowMessage(programRecord.MainWindow, message, wparam, 0);
    }
};

TEST_F(InputReleaseTest, NoKeyStaysDownHoweverTheProgramEnds) {
    struct {
        const char* how;
        std::string script;
        void (*user)();  // what the user does at 5 s, if anything
        int exitCode;
    } cases[] = {
        {"end of the script", kHoldAll, nullptr, 0},
        {"Exit", std::string(kHoldAll) + "Exit, 4\n", nullptr, 4},
        {"error box", std::string(kHoldAll) + "Frobnicate, now\n", nullptr, kExitFailure},
        {"Shutdown", std::string(kHoldAll) + "Shutdown, 0\n", nullptr, 0},
        {"tray Exit", std::string(kHoldAll) + kKeepRunning,
         [] { PostToMain(platform::kMsgCommand, ID_TRAY_EXIT); }, 0},
        {"close button", std::string(kHoldAll) + kKeepRunning,
         [] { PostToMain(platform::kMsgClose, 0); }, 0},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        trace.clear();
        if (c.user != nullptr) sim::At(5000, c.user);
        EXPECT_EQ(c.exitCode, Run(c.script)) << c.how;
        for (uint8_t vk : kHeldKeys)
            EXPECT_FALSE(sim::KeyIsDown(vk)) << c.how << ": key 0x" << std::hex << int(vk);
        ASSERT_FALSE(sim::InputBlocks().empty()) << c.how;
        EXPECT_FALSE(sim::InputBlocks().back()) << c.how << ": input left blocked";
        // Everything is given back before a box or a shutdown request.
        size_t lastKey = 0, firstStop = trace.size();
        for (size_t i = 0; i < trace.size(); ++i) {
            if (trace[i].rfind("keys: ", 0) == 0) lastKey = i;
            bool stop = trace[i].rfind("box: ", 0) == 0 || trace[i].rfind("shutdown: ", 0) == 0;
            if (stop && firstStop == trace.size()) firstStop = i;
        }
        EXPECT_LT(lastKey, firstStop) << c.how;
    }
}

TEST_F(InputReleaseTest, OnlyTheHeldKeysAreReleasedAndNothingIsUnblockedThatWasNotBlocked) {
    Run("Send, a{CTRLDOWN}{ALTDOWN}{ALTUP}\n");
    EXPECT_EQ("a+ a- Ctrl+ Alt+ Alt- Ctrl-", sim::KeyEventsAsText());
    EXPECT_TRUE(sim::InputBlocks().empty());
    EXPECT_EQ(0u, keySender.ModifierFlags);
}

}  // namespace
