// The clipboard, as the variable clipboard uses it.
#include <gtest/gtest.h>

#include "contract/contract_window.h"
#include "contract/driver.h"
#include "platform/clipboard.h"
#include "platform/own_windows.h"

using namespace platform;
using namespace contract;

// Writes, reads, clears and holds the clipboard through the platform's functions and checks what
// each of them reports. Every test first writes a text of its own, so it does not depend on what
// an earlier one left behind. Output buffers start as "junk" where an empty result is expected,
// which proves that a read without text still ends the buffer at its first character.
class ClipboardContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(ClipboardContract, ClipboardTextWrittenReadsBack) {
    const char* text = "Parvel, clipboard \\ 100% \r\n second line";
    ASSERT_TRUE(WriteClipboardText(nullptr, text));
    EXPECT_TRUE(ClipboardHasText());
    char out[64] = "junk";
    // The limit counts characters without the closing zero, hence one less than the buffer's size.
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ(text, out);
    char cut[7];
    // Six characters and the closing zero fill the seven bytes exactly; the rest of the text is
    // dropped and the read still counts as a success.
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, cut, 6));
    EXPECT_STREQ("Parvel", cut);

    // An owner window works as well, and a second write replaces the first.
    Window window = MakeWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WriteClipboardText(window, "second"));
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(window, out, sizeof out - 1));
    EXPECT_STREQ("second", out);
    DestroyWindowNow(window);
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("second", out);  // the text outlives its owner

    // An empty text is still a text: the read gives Text, where a cleared clipboard gives NoText.
    ASSERT_TRUE(WriteClipboardText(nullptr, ""));
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("", out);
}

TEST_F(ClipboardContract, EmptyClipboardReadsAsNoText) {
    ASSERT_TRUE(WriteClipboardText(nullptr, "something"));
    contract::ClearClipboard();
    EXPECT_FALSE(ClipboardHasText());
    char out[16] = "junk";
    EXPECT_EQ(ClipboardRead::NoText, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("", out);
}

TEST_F(ClipboardContract, HeldClipboardCannotBeReadOrWritten) {
    ASSERT_TRUE(WriteClipboardText(nullptr, "before"));
    contract::HoldClipboard(true);
    EXPECT_TRUE(ClipboardHasText());  // still announced
    char out[16] = "junk";
    // Text that is present but cannot be fetched has its own result, apart from NoText.
    EXPECT_EQ(ClipboardRead::Unreadable, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("", out);
    EXPECT_FALSE(WriteClipboardText(nullptr, "during"));
    contract::HoldClipboard(false);
    EXPECT_EQ(ClipboardRead::Text, ReadClipboardText(nullptr, out, sizeof out - 1));
    EXPECT_STREQ("before", out);
}
