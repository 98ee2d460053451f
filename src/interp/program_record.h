// The ProgramRecord: what the interpreter and the commands know of the
// program around them, and what they ask of it. The host fills in the
// program's own windows and the system's family when it makes or learns
// them, and carries out the requests after every line it runs and after
// every tick; it reads the exit code when the program ends. One static
// instance, defined beside the Interpreter.
#pragma once

#include <stdint.h>

#include "platform/types.h"

// The exit code of a program whose script stopped after an error box, could
// not be loaded, or whose main window could not be made (docs/exit-codes.md).
constexpr int32_t kExitFailure = 2;

// The system's family, known once start-up has asked for its version.
enum class OsFamily : uint8_t { Unknown, NT, Windows95 };

// What a line asks of the tray icon.
enum class TrayRequest : uint8_t {
    None,
    Hide,  // take the icon down and hide the main window
    Show,  // put the icon up (unless it is shown already)
};

// The wait timer's request to stop it.
constexpr int32_t kStopWaitTimer = -1;

struct ProgramRecord {
    // Puts every field back to its start value.
    void SetInitialValues() { *this = ProgramRecord(); }

    // The program's own windows: the main window, which owns the program's
    // boxes and dialogs, and the splash window. Null until made.
    platform::Window MainWindow = nullptr;
    platform::Window SplashWindow = nullptr;
    // The process exit code: the code given to Exit; 0 when the script runs
    // off its end or the user ends it; kExitFailure as said above.
    int32_t ExitCode = 0;
    OsFamily Os = OsFamily::Unknown;

    // The requests, each cleared when carried out.
    // The wait timer's: a window wait's time-out in milliseconds to arm it
    // with, kStopWaitTimer when the wait has ended, or 0.
    int32_t WaitTimer = 0;
    TrayRequest Tray = TrayRequest::None;
    bool HasRequests() const { return WaitTimer != 0 || Tray != TrayRequest::None; }
};

extern ProgramRecord programRecord;
