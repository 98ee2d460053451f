// Helpers shared by the contract tests (see contract_window.h).
#include "contract/contract_window.h"

#include <vector>

#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "platform/process.h"

using namespace platform;

namespace contract {

int fired[8];
int firedCount = 0;
int destroyed = 0;
bool created = false;

namespace {

// Id 99 belongs to PumpMessages: its expiry quits the loop with 0 and is not noted in `fired`, so
// a test's own timers must use other ids.
constexpr uint32_t kPumpTimer = 99;
int lastCommand = 0;

// One handler serves each window made by MakeWindow, so the counters are shared between windows. A
// test that compares them must reset them first.
bool RecordingHandler(Window window, uint32_t message, uintptr_t wparam, intptr_t,
                      intptr_t* result) {
    *result = 0;
    switch (message) {
        case kMsgCreate: created = true; return true;
        case kMsgDestroy: ++destroyed; return true;
        case kMsgCommand: lastCommand = int(wparam & 0xFFFF); return true;
        case kMsgTimer:
            StopTimer(window, uint32_t(wparam));
            if (wparam == kPumpTimer) {
                QuitMessageLoop(0);
                return true;
            }
            // `fired` has room for 8 ids; later expiries are stopped but no longer noted.
            if (firedCount < 8) fired[firedCount++] = int(wparam);
            if (firedCount == 3) QuitMessageLoop(7);
            return true;
        default: return false;
    }
}

}  // namespace

Window MakeWindow() {
    static bool registered = false;
    // A failed registration leaves `registered` false, so the next call tries again.
    if (!registered) registered = RegisterWindowClass("ParvelContract", RecordingHandler);
    WindowParams spec = {"ParvelContract",
                         "Parvel contract window",
                         kStyleOverlappedWindow,
                         0,
                         kDefaultPosition,
                         kDefaultPosition,
                         300,
                         200,
                         nullptr,
                         0};
    return CreateWindowFrom(spec);
}

int PumpMessages(Window window, int ms) {
    // Cleared first, so that a command from an earlier run is not returned again.
    lastCommand = 0;
    ArmTimer(window, kPumpTimer, ms);
    RunMessageLoop();
    return lastCommand;
}

bool NoteOrder(Window w, void* context) {
    Order* order = static_cast<Order*>(context);
    if (w == order->first || w == order->second) {
        // Each meeting appends a digit: from 0, `first` gives 1 and `second` then gives 1 * 10 + 2
        // = 12. The caller must therefore start `seen` at 0.
        order->seen = order->seen * 10 + (w == order->first ? 1 : 2);
    }
    return true;
}

Process StartCommandLine(const std::string& commandLine, const char* workingDir) {
    // StartProgram takes a mutable, NUL-terminated buffer, so the const string is copied into one.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    return StartProgram(line.data(), workingDir, kShowNormal);
}

}  // namespace contract
