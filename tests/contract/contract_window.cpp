// A window of the program's own class whose handler records timer expiries
// in order, shared by the contract tests that need a window.
#include "contract/contract_window.h"

#include "platform/desktop.h"
#include "platform/host.h"

using namespace platform;

namespace contract {

int fired[8];
int firedCount = 0;
int destroyed = 0;
bool created = false;

namespace {

bool RecordingHandler(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t,
                      intptr_t* result) {
    *result = 0;
    switch (message) {
        case kMsgCreate: created = true; return true;
        case kMsgDestroy: ++destroyed; return true;
        case kMsgTimer:
            StopTimer(window, uint32_t(wparam));
            if (firedCount < 8) fired[firedCount++] = int(wparam);
            if (firedCount == 3) QuitMessageLoop(7);
            return true;
        default: return false;
    }
}

}  // namespace

platform::Window MakeWindow() {
    static bool registered = false;
    if (!registered) registered = RegisterWindowClass("ParvelContract", RecordingHandler);
    WindowSpec spec = {"ParvelContract",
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

}  // namespace contract
