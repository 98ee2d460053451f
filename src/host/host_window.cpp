// The HostWindow: the main window's message handling (close refusal,
// pausing, the tray callback, the timers) and its creation. Drawing the tray
// icon and the menus goes through the platform.
#include "host/host_window.h"

#include "host/step_engine.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "platform/desktop.h"
#include "platform/own_windows.h"
#include "platform/shell.h"
#include "resources/resource_ids.h"

// Turns window messages into changes of the host's state and calls to the platform. Creating the
// main window brings a create message, whose handler stores the handle in the ProgramRecord, makes
// the child windows and arms the first tick. From then on each timer message goes to OnTimer, and
// what script lines ask of the host comes back through CarryOutRequests. TrayIconShown keeps
// adding and removing the icon in step, and CloseRequested lets a close through while Break is
// off. The functions here count on the create message having stored the main window's handle
// first.
HostWindow hostWindow;

namespace {

// The tray callback passes the mouse event in lparam, and MainWindowMessage compares it with these
// two values.
constexpr intptr_t kTrayDoubleClick = 0x0203;
constexpr intptr_t kTrayRightButtonDown = 0x0204;

constexpr uint32_t kEditStyle =
    platform::kStyleChild | platform::kStyleVisible | platform::kStyleBorder |
    platform::kStyleVScroll | platform::kStyleHScroll | 0x0004 /* multiline */ |
    0x0800 /* read-only */ | 0x0040 /* auto v-scroll */ | 0x0080 /* auto h-scroll */;

// Runs inside the create message of the main window, so the parent handle comes in as a parameter.
void CreateChildWindows(platform::Window main) {
    // The field starts with no size; the size message of the main window stretches it over the
    // client area.
    platform::WindowParams edit = {"edit", "", kEditStyle, 0, 0, 0, 0, 0, main, 1};
    hostWindow.editWindow = platform::CreateWindowFrom(edit);
    platform::WindowParams splash = {kSplashWindowClass,
                                     "",
                                     platform::kStyleDisabled | platform::kStyleThickFrame,
                                     platform::kExStyleTopmost,
                                     platform::kDefaultPosition,
                                     platform::kDefaultPosition,
                                     platform::kDefaultPosition,
                                     platform::kDefaultPosition,
                                     main,
                                     0};
    programRecord.SplashWindow = platform::CreateWindowFrom(splash);
    // A missing splash window does not stop the start-up; the handle in the ProgramRecord is then
    // null.
    if (programRecord.SplashWindow != nullptr) {
        platform::ShowWindowAs(programRecord.SplashWindow, platform::kShowHide);
    }
}

}  // namespace

HostWindow::HostWindow() { SetInitialValues(); }

void HostWindow::SetInitialValues() {
    ProgramPath[0] = '\0';
    ProgramName[0] = '\0';
    ShownText[0] = '\0';
    TrayIconShown = false;
    CloseRequested = false;
    editWindow = nullptr;
}

// Both classes must be registered before the main window is made, because its create message
// already creates the splash window from the second class.
bool HostWindow::CreateWindows() {
    platform::RegisterWindowClass(kMainWindowClass, MainWindowMessage);
    platform::RegisterWindowClass(kSplashWindowClass, SplashWindowMessage);
    platform::WindowParams main = {kMainWindowClass,
                                   kMainWindowTitle,
                                   platform::kStyleOverlappedWindow,
                                   0,
                                   platform::kDefaultPosition,
                                   platform::kDefaultPosition,
                                   kMainWindowWidth,
                                   kMainWindowHeight,
                                   nullptr,
                                   0};
    // The result is just tested for null: the create message has stored the handle in
    // programRecord.MainWindow by the time the call returns, and the lines below use that one.
    if (platform::CreateWindowFrom(main) == nullptr) return false;
    platform::AppendSystemMenuItem(programRecord.MainWindow, 0, nullptr);
    platform::AppendSystemMenuItem(programRecord.MainWindow, kSysPause, "Pause Script Execution");
    // Minimising brings a size message with kSizeMinimized, whose handler hides the window and
    // asks for the tray icon.
    platform::ShowWindowAs(programRecord.MainWindow, platform::kShowMinimize);
    platform::ShowWindowAs(programRecord.MainWindow, platform::kShowHide);
    return true;
}

void HostWindow::AddTrayIcon() {
    if (TrayIconShown || interpreter.TrayHidden) return;
    // Set first, so that a failed addition is not tried again and again.
    TrayIconShown = true;
    // ProgramName must be filled by now; RunHost calls SetReservedVariables before CreateWindows
    // for that reason.
    platform::AddTrayIcon(programRecord.MainWindow, kTrayIconId, platform::kMsgTrayCallback,
                          ProgramName);
}

void HostWindow::RemoveTrayIcon() {
    if (!TrayIconShown) return;
    // Clearing the flag makes a second removal do nothing and lets AddTrayIcon put the icon up
    // again later.
    TrayIconShown = false;
    platform::DeleteTrayIcon(programRecord.MainWindow, kTrayIconId);
}

void HostWindow::SetPaused(bool paused) {
    // The reset drops the item added for the previous state; without it each switch would leave
    // one more pause or resume item in the menu.
    platform::ResetSystemMenu(programRecord.MainWindow);
    platform::AppendSystemMenuItem(programRecord.MainWindow, 0, nullptr);
    // Tick returns at once while this is set, but OnTimer still arms the next tick, so resuming
    // needs no timer call.
    interpreter.Paused = paused;
    if (paused) {
        platform::AppendSystemMenuItem(programRecord.MainWindow, kSysResume,
                                       "Resume Script Execution");
    } else {
        platform::AppendSystemMenuItem(programRecord.MainWindow, kSysPause,
                                       "Pause Script Execution");
    }
}

// Called after a line that left requests and again at the end of a tick. Both requests are cleared
// even when there is no main window yet, so none is carried out twice or kept for later.
void HostWindow::CarryOutRequests() {
    ProgramRecord& record = programRecord;
    platform::Window main = record.MainWindow;
    if (record.Tray == TrayRequest::Hide) {
        RemoveTrayIcon();
        if (main != nullptr) platform::ShowWindowAs(main, platform::kShowHide);
    } else if (record.Tray == TrayRequest::Show) {
        AddTrayIcon();
    }
    record.Tray = TrayRequest::None;
    // A WaitTimer of 0 means no request, kStopWaitTimer stops the timer, and another value is the
    // delay to arm it with.
    if (record.WaitTimer != 0 && main != nullptr) {
        if (record.WaitTimer == kStopWaitTimer) {
            platform::StopTimer(main, kWaitTimer);
        } else {
            platform::ArmTimer(main, kWaitTimer, record.WaitTimer);
        }
    }
    record.WaitTimer = 0;
}

// With a client height of 200 and a text height of 20 the result is 100 - 10 - 20 = 70. Text that
// is tall for the window gives a negative top: heights of 20 and 20 give -20.
int32_t SplashTextTop(int32_t clientHeight, int32_t textHeight) {
    return clientHeight / 2 - textHeight / 2 - textHeight;
}

bool MainWindowMessage(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                       intptr_t* result) {
    *result = 0;
    switch (message) {
        case platform::kMsgCreate:
            // Stored before anything else, since the ticks, the menus and the tray icon reach the
            // window through this record.
            programRecord.MainWindow = window;
            keySender.EndRequestWindow = window;
            CreateChildWindows(window);
            platform::ArmTimer(window, kStepTimer, kFirstTickDelay);
            return true;
        case platform::kMsgDestroy:
            // The icon is tied to this window's handle, so it goes while the handle is still at
            // hand.
            hostWindow.RemoveTrayIcon();
            platform::StopTimer(window, kStepTimer);
            platform::StopTimer(window, kWaitTimer);
            // The 0 is not the program's exit code; RunProgram returns the one in the
            // ProgramRecord.
            platform::QuitMessageLoop(0);
            return true;
        case platform::kMsgSize:
            if (hostWindow.editWindow != nullptr) {
                // The low 16 bits of lparam are the width and the next 16 the height: 0x00C80190
                // gives 400 by 200.
                platform::MoveWindowTo(hostWindow.editWindow, 0, 0, int32_t(lparam & 0xFFFF),
                                       int32_t((lparam >> 16) & 0xFFFF));
            }
            // The icon stands in for the window: it goes when the window is restored or maximised
            // and comes when it is minimised.
            if (wparam == platform::kSizeRestored || wparam == platform::kSizeMaximized) {
                hostWindow.RemoveTrayIcon();
            } else if (wparam == platform::kSizeMinimized) {
                platform::ShowWindowAs(window, platform::kShowHide);
                hostWindow.AddTrayIcon();
            }
            return true;
        case platform::kMsgSetFocus:
            if (hostWindow.editWindow != nullptr) platform::SetKeyboardFocus(hostWindow.editWindow);
            return true;
        case platform::kMsgClose:
            // The user may close the window only while Break allows it.
            if (interpreter.BreakEnabled || hostWindow.CloseRequested) return false;
            // Reporting the message as handled refuses the close, and the window stays.
            return true;
        case platform::kMsgCommand:
            switch (wparam & 0xFFFF) {
                case ID_TRAY_PAUSE: hostWindow.SetPaused(!interpreter.Paused); return true;
                case ID_TRAY_EXIT:
                    // Must be set before the send, because the close handler reads it while the
                    // send is still running.
                    hostWindow.CloseRequested = true;
                    platform::SendWindowMessage(window, platform::kMsgClose, 0, 0);
                    return true;
                default: return false;
            }
        case platform::kMsgSysCommand:
            switch (wparam & 0xFFFF) {
                case kSysPause:
                    // With Break off the request is dropped but still counts as handled.
                    if (interpreter.BreakEnabled) hostWindow.SetPaused(true);
                    return true;
                case kSysResume: hostWindow.SetPaused(false); return true;
                default: return false;
            }
        case platform::kMsgTimer:
            // Makes each timer fire once per arming: OnTimer arms the step timer again, and the
            // wait timer rests until CarryOutRequests arms it.
            platform::StopTimer(window, uint32_t(wparam));
            OnTimer(window, hostWindow.editWindow, uint32_t(wparam));
            return true;
        case platform::kMsgTrayCallback:
            if (lparam == kTrayDoubleClick) {
                platform::ShowWindowAs(window, platform::kShowShow);
                // Restoring brings a size message with kSizeRestored, which takes the tray icon
                // down.
                platform::ShowWindowAs(window, platform::kShowRestore);
            } else if (lparam == kTrayRightButtonDown) {
                platform::ShowTrayMenu(window, interpreter.BreakEnabled, interpreter.Paused);
            }
            return true;
        default: return false;
    }
}

bool SplashWindowMessage(platform::Window window, uint32_t message, uintptr_t, intptr_t,
                         intptr_t* result) {
    if (message != platform::kMsgPaint) return false;
    // Static to keep a buffer of kTextSize bytes off the stack; each paint overwrites it.
    static char text[kTextSize];
    CopyText(text, interpreter.SplashText);
    // SplashTextTop is handed over as a function because the text height is not known here.
    platform::PaintCenteredText(window, text, SplashTextTop);
    *result = 0;
    return true;
}
