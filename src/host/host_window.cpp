// The HostWindow. The windows themselves, the tray icon and the menus are
// built with the host's start-up; until then these operations keep the flags.
#include "host/host_window.h"

#include "interp/interpreter.h"

HostWindow hostWindow;

HostWindow::HostWindow() {
    ProgramPath[0] = '\0';
    ProgramName[0] = '\0';
    ShownText[0] = '\0';
    TrayIconShown = false;
    CloseRequested = false;
    mainWindow = nullptr;
    editWindow = nullptr;
    splashWindow = nullptr;
}

void HostWindow::AddTrayIcon() {
    if (TrayIconShown || interpreter.TrayHidden) return;
    TrayIconShown = true;
}

void HostWindow::RemoveTrayIcon() {
    if (!TrayIconShown) return;
    TrayIconShown = false;
}

void HostWindow::SetPaused(bool paused) { interpreter.Paused = paused; }
