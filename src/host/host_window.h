// The HostWindow: the hidden main window with its edit field, the splash
// window and the tray icon. One static instance. The handles of the main
// window and the splash window are the ProgramRecord's, which the commands
// read (interp/program_record.h).
#pragma once

#include <stdint.h>

#include "lang/text.h"
#include "platform/types.h"
#include "resources/resource_ids.h"

// The window classes, the main window's title and size.
constexpr char kMainWindowClass[] = "Parvel";
constexpr char kSplashWindowClass[] = "Parvel - Splash";
constexpr char kMainWindowTitle[] = "Compiled Parvel v2.64 Script.";
constexpr int32_t kMainWindowWidth = 625;
constexpr int32_t kMainWindowHeight = 300;
// The system-menu items.
constexpr uint32_t kSysPause = ID_SYS_PAUSE;
constexpr uint32_t kSysResume = ID_SYS_RESUME;
// The tray icon's id on the main window.
constexpr uint32_t kTrayIconId = 1;

class HostWindow {
  public:
    HostWindow();
    // Puts every field back to its start value (no window is touched).
    void SetInitialValues();

    char ProgramPath[261];
    char ProgramName[261];
    char ShownText[kTextSize];
    bool TrayIconShown;
    bool CloseRequested;

    platform::Window editWindow;

    // Registers both window classes and creates the main window (which
    // creates the edit field and the splash window and arms the first tick),
    // then minimises and hides it. False when the main window could not be made.
    bool CreateWindows();
    // Puts the tray icon up unless it is shown already or hidden by the script.
    void AddTrayIcon();
    // Takes the tray icon down if it is shown.
    void RemoveTrayIcon();
    // Switches between paused and running, with the matching system-menu item.
    void SetPaused(bool paused);
    // Carries out and clears what the last line or tick asked of the host in
    // the ProgramRecord: the tray request, then the wait timer's.
    void CarryOutRequests();
};

extern HostWindow hostWindow;

// The message handling of the main window and of the splash window, shared
// by both platforms: the win32 window procedure and the sim's message
// delivery call these. True when the message was handled.
bool MainWindowMessage(platform::Window window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                       intptr_t* result);
// Where the splash text starts: one and a half lines above the middle.
int32_t SplashTextTop(int32_t clientHeight, int32_t textHeight);
bool SplashWindowMessage(platform::Window window, uint32_t message, uintptr_t wparam,
                         intptr_t lparam, intptr_t* result);
