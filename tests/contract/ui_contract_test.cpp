// Message boxes, dialogs and the string table, as the dialogs and the
// error reports rely on them.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/desktop.h"
#include "platform/ui.h"
#include "resources/resource_ids.h"

using namespace platform;

// Checks what callers get back from the string table, from message boxes and from a dialog with
// its own handler. Boxes and dialogs wait for a user, so each test registers the reply under the
// expected title before it makes the call. InputHandler runs inside RunDialog and hands its
// findings to the test through the strings typed and promptRead.
class UiContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(UiContract, StringTableHoldsTheProgramTexts) {
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {3, "Unable to open the script file."},
        {5, "Unknown command."},
        {7, "Unable to run program.  (Ensure that backslashes \\ have been used properly)."},
        {9,
         "Stack underflow error (Return with no matching Gosub, or, EndRepeat with no "
         "matching Repeat)."},
        {11, "Parvel Error"},
    };
    for (const Case& c : cases) {
        char out[256];
        // The result counts characters without the terminator: id 5, "Unknown command.", must give
        // 16.
        EXPECT_EQ(int(strlen(c.text)), LoadResourceString(c.id, out, sizeof out)) << c.id;
        EXPECT_STREQ(c.text, out) << c.id;
    }
}

TEST_F(UiContract, StringTableCutsToTheBufferAndMissesCleanly) {
    // Six bytes hold five characters and the terminator, so the 12 characters of id 11 are cut to
    // "Parve" and the result is the copied length, 5.
    char out[6];
    EXPECT_EQ(5, LoadResourceString(11, out, sizeof out));
    EXPECT_STREQ("Parve", out);
    // Filled beforehand to prove that an unknown id empties the buffer instead of leaving it
    // untouched.
    char none[16] = "junk";
    EXPECT_EQ(0, LoadResourceString(999, none, sizeof none));
    EXPECT_STREQ("", none);
}

TEST_F(UiContract, MessageBoxReturnsThePressedButton) {
    contract::AnswerNextBox("Parvel contract yes-no", kReplyNo);
    EXPECT_EQ(kReplyNo, ShowMessageBox(nullptr, "Press No", "Parvel contract yes-no", kBoxYesNo));
    contract::AnswerNextBox("Parvel contract ok", kReplyOk);
    EXPECT_EQ(kReplyOk, ShowMessageBox(nullptr, "Press OK", "Parvel contract ok",
                                       kBoxOk | kBoxIconError | kBoxSystemModal));
}

// Type 6 shows Cancel, Try Again and Continue, each with its own reply.
TEST_F(UiContract, CancelTryContinueBoxGivesEachOfItsButtons) {
    for (int reply : {kReplyCancel, kReplyTryAgain, kReplyContinue}) {
        contract::AnswerNextBox("Parvel contract try", reply);
        EXPECT_EQ(reply, ShowMessageBox(nullptr, "Press it", "Parvel contract try",
                                        kBoxCancelTryContinue));
    }
}

// Types 7 to 15 name no button set: the box shows OK alone.
TEST_F(UiContract, TypesBeyondSixShowOk) {
    contract::AnswerNextBox("Parvel contract seven", kReplyOk);
    EXPECT_EQ(kReplyOk, ShowMessageBox(nullptr, "Press OK", "Parvel contract seven", 7));
}

namespace {

std::string typed;
std::string promptRead;

// The input dialog's handler, as InputBox has it: title, prompt and
// password character at the start, the typed text taken on OK.
bool InputHandler(Window dialog, uint32_t message, uintptr_t wparam, intptr_t) {
    char text[256];
    if (message == kMsgInitDialog) {
        SetWindowTitle(dialog, "Parvel contract input");
        EXPECT_TRUE(SetDialogItemText(dialog, 1001, "Type something"));
        EXPECT_FALSE(SetDialogItemText(dialog, 4321, "no such item"));
        GetDialogItemText(dialog, 1001, text, sizeof text);
        promptRead = text;
        SetPasswordCharacter(dialog, 1000, '*');
        return true;
    }
    // The low 16 bits of wparam hold the control's id; the upper ones can carry a notification
    // code, so they are masked off.
    if (message == kMsgCommand && (wparam & 0xFFFF) == 1002) {
        int length = GetDialogItemText(dialog, 1000, text, sizeof text);
        EXPECT_EQ(int(strlen(text)), length);
        typed = text;
        EndDialogNow(dialog, 42);
        return true;
    }
    return false;
}

}  // namespace

TEST_F(UiContract, TheInputDialogDeliversWhatWasTyped) {
    for (const char* text : {"typed words, 100%", ""}) {
        // With this value in place, a handler that never took the text fails in both rounds, the
        // empty one included.
        typed = "junk";
        contract::AnswerNextInput("Parvel contract input", text);
        EXPECT_EQ(42, RunDialog(IDD_INPUTBOX, nullptr, InputHandler));
        contract::FinishAnswers();
        EXPECT_EQ(text, typed);
        EXPECT_EQ("Type something", promptRead);
    }
    // A dialog that does not exist gives -1, which differs from the 42 the handler ends with.
    EXPECT_EQ(-1, RunDialog(999, nullptr, InputHandler));
}
