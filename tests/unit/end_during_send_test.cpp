// A long Send, WinActivate's wait and the adlib's WinDelay pause can be cut
// short by the user's request to end: the program ends at once, with every
// key released and Caps Lock as the Send would have left it; Pause and a
// close refused by Break wait for the Send to finish.
#include <string>

#include "package/script_store.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/keyboard.h"
#include "resources/resource_ids.h"
#include "test_support.h"

namespace {

// Runs whole scripts on the simulated desktop, lets a user's action arrive at a set simulated
// time, and checks how the program ended and what it left behind. Each loop resets the program,
// sets the desktop up again, schedules the action with sim::At and only then calls Run, which
// returns when the program has ended. Where a script sets `after` behind its blocking command,
// that variable shows whether the script went on.
constexpr uint64_t kAskAt = 5000;
// Shift held, Caps Lock turned off for the Send, a batch with a line after it.
const char kLongSend[] = "SetBatchLines, 100\nSend, {SHIFTDOWN}{a 100000}\nSetEnv, after, ran\n";

class EndDuringSendTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
        edit_ = sim::AddChild(notepad, "Edit", "");
        sim::SetFocus(edit_);
    }
    int Run(const std::string& script) {
        scriptStore.FileLines(script.data(), uint32_t(script.size()));
        return ProgramMainWithLoadedScript("");
    }
    static void Post(uint32_t message, uintptr_t wparam, intptr_t lparam = 0) {
        platform::PostWindowMessage(programRecord.MainWindow, message, wparam, lparam);
    }
    std::string Var(const char* name) { return VariableValue(name); }
    platform::Window edit_ = nullptr;
};

TEST_F(EndDuringSendTest, AnEndRequestStopsALongSendAndEndsTheProgram) {
    struct {
        const char* how;
        void (*user)();
    } cases[] = {
        {"tray Exit posted", [] { Post(platform::kMsgCommand, ID_TRAY_EXIT); }},
        {"close posted", [] { Post(platform::kMsgClose, 0); }},
        {"tray Exit sent",
         [] {
             platform::SendWindowMessage(programRecord.MainWindow, platform::kMsgCommand,
                                         ID_TRAY_EXIT, 0);
         }},
        {"tray menu opened, Exit chosen",
         [] {
             // Queued before the click, so that the menu has its answer when it opens.
             sim::QueueTrayMenuChoice(ID_TRAY_EXIT);
             Post(platform::kMsgTrayCallback, 0, 0x0204 /* right button down */);
         }},
        {"Pause, then tray Exit",
         [] {
             Post(platform::kMsgCommand, ID_TRAY_PAUSE);
             Post(platform::kMsgCommand, ID_TRAY_EXIT);
         }},
    };
    for (const auto& c : cases) {
        // The test framework calls SetUp once per test, so each case repeats it after the reset to
        // get a new Notepad and edit field.
        ResetProgramState();
        SetUp();
        // On before the run; had it been off, the last check could not tell a restored Caps Lock
        // from one left turned off.
        sim::SetCapsLock(true);
        sim::At(kAskAt, c.user);
        EXPECT_EQ(0, Run(kLongSend)) << c.how;
        EXPECT_LT(sim::Now(), kAskAt + 100) << c.how << ": the program did not end soon";
        EXPECT_EQ(nullptr, platform::FindTopWindow("Parvel", nullptr)) << c.how;
        EXPECT_EQ("", Var("after")) << c.how << ": the rest of the batch ran";
        // The script has no key-up for its {SHIFTDOWN}, so Shift can be up here only if the ending
        // released it.
        EXPECT_FALSE(sim::KeyIsDown(0x10)) << c.how << ": Shift left down";
        EXPECT_FALSE(sim::KeyIsDown('A')) << c.how << ": the key left down";
        EXPECT_TRUE(platform::CapsLockOn()) << c.how << ": Caps Lock not restored";
    }
}

TEST_F(EndDuringSendTest, PauseAndARefusedCloseWaitForTheSendToFinish) {
    struct {
        const char* how;
        const char* script;
        void (*user)();
        int exitCode;
    } cases[] = {
        {"close with Break off", "Break, Off\nSend, {a 300}\nExit, 5\n",
         [] { Post(platform::kMsgClose, 0); }, 5},
        {"Pause", "Send, {a 300}\nSetEnv, after, ran\nExit, 6\n",
         [] { Post(platform::kMsgCommand, ID_TRAY_PAUSE); }, -1},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        SetUp();
        // A paused script does not reach its Exit line, so the time limit is what brings Run back.
        sim::SetTimeLimit(60000);
        sim::At(kAskAt, c.user);
        int code = Run(c.script);
        // The -1 of the Pause case means that its exit code is not checked.
        if (c.exitCode >= 0) {
            EXPECT_EQ(c.exitCode, code) << c.how;
        }
        EXPECT_EQ(std::string(300, 'a'), sim::Info(edit_).title) << c.how;
        if (c.exitCode < 0) {
            EXPECT_EQ("", Var("after")) << c.how << ": ran while paused";
        }
    }
}

TEST_F(EndDuringSendTest, AnEndRequestCutsTheBlockingWaitsShort) {
    struct {
        const char* how;
        const char* script;
        void (*arrange)();
    } cases[] = {
        {"WinActivate's wait", "SetBatchLines, 100\nWinActivate, Untitled\nSetEnv, after, ran\n",
         [] { sim::RefuseForeground(-1); }},
        {"WinKill's wait for a busy window",
         "SetBatchLines, 100\nWinKill, Busy\nSetEnv, after, ran\n",
         [] { sim::Info(sim::AddWindow("Busy", "Busy program")).answerDelay = 2000; }},
        {"the adlib's WinDelay pause",
         "SetWinDelay, 100000\nSleep, 1000000\n[ADLIB]\nUntitled, , SetEnv, after, ran\n",
         [] { sim::SetForeground(platform::FindTopWindow("Notepad", nullptr)); }},
    };
    for (const auto& c : cases) {
        ResetProgramState();
        SetUp();
        // Comes after SetUp, because the callbacks add or look up windows on the new desktop.
        c.arrange();
        // Asked at 300, the program must be gone before 400. The waits are far longer: the busy
        // window answers after 2000 and the WinDelay is 100000.
        sim::At(300, [] { Post(platform::kMsgCommand, ID_TRAY_EXIT); });
        EXPECT_EQ(0, Run(c.script)) << c.how;
        EXPECT_LT(sim::Now(), 400u) << c.how << ": the wait was not cut short";
        EXPECT_EQ("", Var("after")) << c.how;
        // WinKill must not go on to end the busy window by force once the program has been asked
        // to end.
        EXPECT_TRUE(sim::ForceClosed().empty()) << c.how << ": killed after the request";
    }
}

}  // namespace
