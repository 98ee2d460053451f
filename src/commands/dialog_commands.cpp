// Dialogs: MsgBox and the splash text. InputBox is not built yet: it passes
// its parameter check and does nothing.
#include <string.h>

#include "host/host_window.h"
#include "interp/arg_splitter.h"
#include "interp/interpreter.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "platform/ui.h"

namespace {

// The word stored for each reply of a message box (index: the reply code).
const char* const kReplyWords[] = {"", "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};

// A box of a hidden program is owned by its main window, shown for the
// length of the box and hidden again afterwards.
int ShowOwnedBox(const char* text, const char* title, uint32_t style) {
    platform::Window main = hostWindow.mainWindow;
    bool hidden = main != nullptr && !platform::IsWindowShown(main);
    if (hidden) platform::ShowWindowAs(main, platform::kShowShow);
    int reply = platform::ShowMessageBox(main, text, title, style);
    if (hidden) {
        platform::ShowWindowAs(main, platform::kShowMinimize);
        platform::ShowWindowAs(main, platform::kShowHide);
    }
    return reply;
}

}  // namespace

void Interpreter::CmdMsgBox(char* line, char* rest, int32_t& pos) {
    static char title[kScratchSize];
    ArgSplitter(',', line, rest, kScratchSize, pos);
    uint32_t style = uint32_t(DecimalValue(rest)) | platform::kBoxSetForeground;
    ArgSplitter(',', line, title, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int reply = ShowOwnedBox(rest, title, style);
    CopyText(MsgBoxResult, reply >= 1 && reply <= 7 ? kReplyWords[reply] : "");
}

void Interpreter::CmdInputBox(char*, char*, int32_t&) {}

// SplashTextOn, width, height, title, text: the splash window, of that
// outer size, centred on the screen, with that title, shows the text.
void Interpreter::CmdSplashTextOn(char* line, char* rest, int32_t& pos) {
    static char width[kScratchSize], height[kScratchSize], title[kScratchSize];
    ArgSplitter(',', line, width, pos);
    ArgSplitter(',', line, height, pos);
    ArgSplitter(',', line, title, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    CopyText(SplashText, rest);
    platform::Window splash = hostWindow.splashWindow;
    if (splash == nullptr) return;
    int32_t w = DecimalValue(width), h = DecimalValue(height);
    platform::Rect screen = {0, 0, 0, 0};
    platform::GetWindowRectangle(platform::GetDesktopWin(), &screen);
    platform::MoveWindowTo(splash, (screen.right - w) / 2, (screen.bottom - h) / 2, w, h);
    platform::SetWindowTitle(splash, title);
    platform::ShowWindowAs(splash, platform::kShowShow);
    platform::RepaintWindow(splash);
}
