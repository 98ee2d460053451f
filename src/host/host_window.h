// The HostWindow: the hidden main window with its edit field, the splash
// window and the tray icon. One static instance.
#pragma once

#include "interp/text.h"
#include "platform/types.h"

class HostWindow {
public:
    HostWindow();

    char ProgramPath[261];
    char ProgramName[261];
    char ShownText[kTextSize];
    bool TrayIconShown;
    bool CloseRequested;

    platform::Window mainWindow;
    platform::Window editWindow;
    platform::Window splashWindow;

    // Puts the tray icon up unless it is shown already or hidden by the script.
    void AddTrayIcon();
    // Takes the tray icon down if it is shown.
    void RemoveTrayIcon();
    // Switches between paused and running, with the matching system-menu item.
    void SetPaused(bool paused);
};

extern HostWindow hostWindow;
