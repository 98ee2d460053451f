// The sim's tray icon, menus, focus and painting: recorded for the tests.
#include "platform/shell.h"
#include "platform/sim/state.h"

namespace platform {

using sim::S;

bool AddTrayIcon(Window window, uint32_t id, uint32_t callbackMessage, const char* tip) {
    sim::TrayIcon& tray = S().tray;
    tray.shown = true;
    tray.window = window;
    tray.id = id;
    tray.callbackMessage = callbackMessage;
    tray.tip = std::string(tip).substr(0, 63);
    tray.additions += 1;
    return true;
}

bool DeleteTrayIcon(Window window, uint32_t id) {
    sim::TrayIcon& tray = S().tray;
    if (!tray.shown || tray.window != window || tray.id != id) return false;
    tray.shown = false;
    return true;
}

void ResetSystemMenu(Window window) { sim::Info(window).systemMenu.clear(); }

void AppendSystemMenuItem(Window window, uint32_t id, const char* text) {
    sim::Info(window).systemMenu.push_back({id, text != nullptr ? text : ""});
}

void ShowTrayMenu(Window owner, bool enabled, bool pauseChecked) {
    sim::State& s = S();
    sim::AppendToLog(s.trayMenus, sim::TrayMenuRecord{enabled, pauseChecked, s.now});
    sim::SetForeground(owner);
    // The user's choice, if the test queued one, arrives as a command, as it
    // would from the real menu; a greyed item cannot be chosen.
    if (!s.trayMenuChoices.empty()) {
        uint32_t choice = s.trayMenuChoices.front();
        s.trayMenuChoices.pop_front();
        if (enabled && choice != 0) PostWindowMessage(owner, kMsgCommand, choice, 0);
    }
}

void SetKeyboardFocus(Window window) { S().focus = window; }

void PaintCenteredText(Window window, const char* text, TextTop top) {
    sim::SimWindow& w = sim::Info(window);
    int32_t clientHeight = w.rect.bottom - w.rect.top;
    w.paintedText = text;
    w.paintedTop = top(clientHeight, S().fontHeight);
}

void RepaintWindow(Window window) {
    // The system erases the window to its background first.
    if (!sim::Valid(window)) return;
    sim::Info(window).paintedText.clear();
    intptr_t result = 0;
    sim::Deliver(window, kMsgPaint, 0, 0, &result);
}

}  // namespace platform

namespace sim {

const TrayIcon& Tray() { return S().tray; }
const std::vector<TrayMenuRecord>& TrayMenus() { return S().trayMenus; }
void QueueTrayMenuChoice(uint32_t command) { S().trayMenuChoices.push_back(command); }

}  // namespace sim
