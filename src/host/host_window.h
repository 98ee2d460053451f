// The HostWindow: the hidden main window with its edit field, the splash
// window and the tray icon. One static instance.
#pragma once

#include "interp/text.h"
#include "platform/types.h"

class HostWindow {
public:
    HostWindow();

    char ProgramPath[261] = {};
    char ProgramName[261] = {};
    char ShownText[kTextSize] = {};
    bool TrayIconShown = false;
    bool CloseRequested = false;

    platform::Window mainWindow = nullptr;
    platform::Window editWindow = nullptr;
    platform::Window splashWindow = nullptr;

    // Puts the tray icon up unless it is shown already or hidden by the script.
    void AddTrayIcon();
    // Takes the tray icon down if it is shown.
    void RemoveTrayIcon();
    // Switches between paused and running, with the matching system-menu item.
    void SetPaused(bool paused);
};

extern HostWindow hostWindow;
