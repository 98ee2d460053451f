// Dialogs: MsgBox, InputBox and the splash text.
#include <string.h>

#include "commands/dialog_commands.h"

#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "platform/ui.h"
#include "resources/resource_ids.h"

namespace {

// A box of a hidden program is owned by its main window, shown for the
// length of the box and hidden again afterwards.
bool ShowMainForBox() {
    platform::Window main = programRecord.MainWindow;
    bool hidden = main != nullptr && !platform::IsWindowShown(main);
    if (hidden) platform::ShowWindowAs(main, platform::kShowShow);
    return hidden;
}

void HideMainAfterBox(bool hidden) {
    if (!hidden) return;
    platform::ShowWindowAs(programRecord.MainWindow, platform::kShowMinimize);
    platform::ShowWindowAs(programRecord.MainWindow, platform::kShowHide);
}

int ShowOwnedBox(const char* text, const char* title, uint32_t style) {
    bool hidden = ShowMainForBox();
    int reply = platform::ShowMessageBox(programRecord.MainWindow, text, title, style);
    HideMainAfterBox(hidden);
    return reply;
}

constexpr uint32_t kOkCommand = ID_INPUT_OK;

// The input dialog's procedure: title and prompt on opening, the typed
// text taken on OK. Escape and the close request are not handled, so OK is
// the only way out.
bool InputDialogMessage(platform::Window dialog, uint32_t message, uintptr_t wparam, intptr_t) {
    Interpreter& in = interpreter;
    if (message == platform::kMsgInitDialog) {
        platform::SetWindowTitle(dialog, in.InputTitle);
        platform::SetDialogItemText(dialog, ID_INPUT_PROMPT, in.InputPrompt);
        if (in.InputHidden) platform::SetPasswordCharacter(dialog, ID_INPUT_EDIT, '*');
        return true;
    }
    if (message == platform::kMsgCommand && (wparam & 0xFFFF) == kOkCommand) {
        // At most 16,384 bytes, the terminator included.
        platform::GetDialogItemText(dialog, ID_INPUT_EDIT, in.InputResult, kMaxText);
        platform::EndDialogNow(dialog, 0);
        return true;
    }
    return false;
}

}  // namespace

void CmdMsgBox(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    static char title[kScratchSize];
    ArgSplitter(',', line, rest, kScratchSize, pos);
    uint32_t style = uint32_t(DecimalValue(rest)) | platform::kBoxSetForeground;
    ArgSplitter(',', line, title, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int reply = ShowOwnedBox(rest, title, style);
    CopyText(in.MsgBoxResult, MsgBoxReplyWord(reply));
}

void CmdInputBox(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    static char name[kScratchSize];
    ArgSplitter(',', line, name, pos);
    ArgSplitter(',', line, in.InputTitle, pos);
    if (ArgSplitter(',', line, in.InputPrompt, pos)) {
        in.InputHidden = false;
    } else {
        ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
        in.InputHidden = EqualsNoCase(rest, "hide");
    }
    in.InputResult[0] = '\0';
    bool hidden = ShowMainForBox();
    platform::RunDialog(IDD_INPUTBOX, programRecord.MainWindow, InputDialogMessage);
    HideMainAfterBox(hidden);
    SetVariable(name, in.InputResult);
}

// SplashTextOn, width, height, title, text: the splash window, of that
// outer size, centred on the screen, with that title, shows the text.
void CmdSplashTextOn(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    static char width[kScratchSize], height[kScratchSize], title[kScratchSize];
    ArgSplitter(',', line, width, pos);
    ArgSplitter(',', line, height, pos);
    ArgSplitter(',', line, title, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    CopyText(in.SplashText, rest);
    platform::Window splash = programRecord.SplashWindow;
    if (splash == nullptr) return;
    int32_t w = DecimalValue(width), h = DecimalValue(height);
    platform::Rect screen = {0, 0, 0, 0};
    platform::GetWindowRectangle(platform::GetDesktopWin(), &screen);
    // In 64 bits: the centre of any 32-bit size fits in 32 bits again.
    platform::MoveWindowTo(splash, int32_t((int64_t(screen.right) - w) / 2),
                           int32_t((int64_t(screen.bottom) - h) / 2), w, h);
    platform::SetWindowTitle(splash, title);
    platform::ShowWindowAs(splash, platform::kShowShow);
    platform::RepaintWindow(splash);
}
