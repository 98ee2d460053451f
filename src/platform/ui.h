// Message boxes and the program's own resources (the string table).
#pragma once

#include "platform/types.h"

namespace platform {

// Box flags and results, with the values the system gives them.
constexpr uint32_t kBoxOk = 0x0;
constexpr uint32_t kBoxOkCancel = 0x1;
constexpr uint32_t kBoxAbortRetryIgnore = 0x2;
constexpr uint32_t kBoxYesNoCancel = 0x3;
constexpr uint32_t kBoxYesNo = 0x4;
constexpr uint32_t kBoxRetryCancel = 0x5;
constexpr uint32_t kBoxCancelTryContinue = 0x6;
constexpr uint32_t kBoxIconError = 0x10;
constexpr uint32_t kBoxSystemModal = 0x1000;
constexpr uint32_t kBoxSetForeground = 0x10000;

constexpr int kReplyOk = 1;
constexpr int kReplyCancel = 2;
constexpr int kReplyAbort = 3;
constexpr int kReplyRetry = 4;
constexpr int kReplyIgnore = 5;
constexpr int kReplyYes = 6;
constexpr int kReplyNo = 7;
constexpr int kReplyTryAgain = 10;
constexpr int kReplyContinue = 11;

// Shows a modal message box owned by `owner` (may be null) and returns the
// pressed button's reply code, or 0 when the box could not be shown.
int ShowMessageBox(Window owner, const char* text, const char* caption, uint32_t flags);

// Modal dialogs from the program's dialog resources. The handler gets the
// dialog's messages (the system's numbers) and returns true for those it
// handles; it ends the dialog with EndDialogNow.
constexpr uint32_t kMsgInitDialog = 0x0110;
using DialogHandler = bool (*)(Window dialog, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Runs dialog resource `resourceId` owned by `owner` until it ends; returns
// the code given to EndDialogNow, or -1 when it could not be shown.
intptr_t RunDialog(int resourceId, Window owner, DialogHandler handler);
void EndDialogNow(Window dialog, intptr_t code);
bool SetDialogItemText(Window dialog, int itemId, const char* text);
// Copies the item's text into `out` (outSize bytes, always terminated).
int GetDialogItemText(Window dialog, int itemId, char* out, int outSize);
// Makes an edit item show `c` for every character.
void SetPasswordCharacter(Window dialog, int itemId, char c);

// Copies string `id` of the program's string table into `out` (always
// terminated, cut to fit) and returns its length; 0 and an empty text when
// the table has no such string.
int LoadResourceString(int id, char* out, int outSize);

}  // namespace platform
