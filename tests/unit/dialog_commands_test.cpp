// MsgBox and the splash text on the sim.
#include "platform/ui.h"
#include "script_runner.h"

namespace {

// Runs dialog and splash commands through the interpreter and compares what the simulated platform
// recorded with what the script should have caused. Replies are queued before the line that opens
// the box or dialog, because the command consumes them while it runs. Afterwards the tests read
// the recorded boxes, dialogs and window details, together with the interpreter's own fields and
// the script's variables.
class DialogCommandsTest : public ScriptTest {};

TEST_F(DialogCommandsTest, MsgBoxStoresTheWordOfThePressedButton) {
    struct {
        int reply;
        const char* word;
    } cases[] = {{platform::kReplyOk, "OK"},         {platform::kReplyCancel, "CANCEL"},
                 {platform::kReplyAbort, "ABORT"},   {platform::kReplyRetry, "RETRY"},
                 {platform::kReplyIgnore, "IGNORE"}, {platform::kReplyYes, "YES"},
                 {platform::kReplyNo, "NO"},         {0, ""}};
    // The last case replies with a code that belongs to no button, which must store an empty word,
    // not keep "NO" from the case before.
    for (const auto& c : cases) {
        sim::QueueBoxReply(c.reply);
        RunLine("MsgBox, 4, Question, Save changes, then exit?");
        EXPECT_STREQ(c.word, interpreter.MsgBoxResult) << c.reply;
    }
    const sim::BoxRecord& box = sim::Boxes().back();
    EXPECT_EQ("Save changes, then exit?", box.text);
    EXPECT_EQ("Question", box.caption);
    // The 4 is the script's own first parameter; the foreground flag is added to it.
    EXPECT_EQ(4u | platform::kBoxSetForeground, box.flags);
}

TEST_F(DialogCommandsTest, MsgBoxAnswerSteersIfMsgBox) {
    sim::QueueBoxReply(platform::kReplyNo);
    // A doubled backslash here is a single one in the script: "\\n" is the script's escape for a
    // line feed inside the text, while "\n" ends a script line. The reply NO makes the Goto jump
    // over SetEnv, so the variable stays empty.
    Run("MsgBox, 4, Title\\, with comma, Line one\\nline two\nIfMsgBox, NO, Goto, Done\n"
        "SetEnv, skipped, 1\nDone:\n");
    EXPECT_EQ("", Var("skipped"));
    ASSERT_EQ(1u, sim::Boxes().size());
    EXPECT_EQ("Title, with comma", sim::Boxes()[0].caption);
    EXPECT_EQ("Line one\nline two", sim::Boxes()[0].text);
    EXPECT_EQ(programRecord.MainWindow, sim::Boxes()[0].owner);
    // The hidden main window was shown for the box and is hidden again.
    EXPECT_FALSE(platform::IsWindowShown(programRecord.MainWindow));
}

TEST_F(DialogCommandsTest, SplashTextOnShowsTheTextUntilSplashTextOff) {
    // The sleep outlasts this limit, so Run returns with the script unfinished and the lines after
    // it work on its splash window.
    sim::SetTimeLimit(100);
    Run("Sleep, 1000\n");
    RunLine("SplashTextOn, 300, 90, Please wait, Copying one\\ntwo\\nthree");
    platform::Window splash = programRecord.SplashWindow;
    EXPECT_TRUE(platform::IsWindowShown(splash));
    EXPECT_EQ("Please wait", sim::Info(splash).title);
    EXPECT_EQ("Copying one\ntwo\nthree", sim::Info(splash).paintedText);
    EXPECT_EQ(23, sim::Info(splash).paintedTop);  // 45 - 7 - 15 with a 15-pixel font
    platform::Rect r = sim::Info(splash).rect;
    EXPECT_EQ((1024 - 300) / 2, r.left);
    EXPECT_EQ(300, r.right - r.left);
    RunLine("SplashTextOff");
    EXPECT_FALSE(platform::IsWindowShown(splash));
    // Hiding the splash leaves its text in the interpreter.
    EXPECT_STREQ("Copying one\ntwo\nthree", interpreter.SplashText);

    // Sizes at the edges of 32 bits are centred without overflow.
    RunLine("SplashTextOn, -2147483648, 2147483647, t, x");
    r = sim::Info(splash).rect;
    // The width is the lowest 32-bit value, and 1024 minus it does not fit in 32 bits, so the
    // expected value is worked out in 64: (1024 + 2147483648) / 2 = 1073742336.
    EXPECT_EQ((1024 + 2147483648LL) / 2, r.left);
    EXPECT_EQ((768 - 2147483647LL) / 2, r.top);
}

TEST_F(DialogCommandsTest, InputBoxStoresTheTypedText) {
    struct {
        const char* line;
        const char* typed;
        // The character that masks the typing, or 0 for plain text; only the word "hide", in
        // either case, asks for the mask.
        char password;
    } cases[] = {
        {"InputBox, out, Your name, Type your name\\, please", "Ada", 0},
        {"InputBox, out, Login, Password, hide", "s3cret, really", '*'},
        {"InputBox, out, Login, Password, HIDE", "x", '*'},
        {"InputBox, out, Login, Password, show", "plain", 0},
        {"InputBox, out, Login, Password,", "", 0},
    };
    for (const auto& c : cases) {
        sim::QueueInputReply(c.typed);
        RunLine(c.line);
        // The reply is stored as typed: the comma in "s3cret, really" does not split it.
        EXPECT_EQ(c.typed, Var("out")) << c.line;
        EXPECT_EQ(c.password, sim::Dialogs().back().passwordCharacter) << c.line;
    }
    EXPECT_EQ("Your name", sim::Dialogs()[0].title);
    EXPECT_EQ("Type your name, please", sim::Dialogs()[0].prompt);
    EXPECT_EQ(103, sim::Dialogs()[0].resourceId);
}

TEST_F(DialogCommandsTest, InputBoxTakesAtMost16383TypedCharacters) {
    // OK reads at most 16,384 bytes, the terminator included.
    for (size_t typed : {16383u, 16384u, 20000u}) {
        sim::QueueInputReply(std::string(typed, 'x').c_str());
        RunLine("InputBox, out, T, P");
        // The first size just fits beside the terminator; the two larger ones are cut to the same
        // length.
        EXPECT_EQ(16383u, Var("out").size()) << typed;
    }
}

TEST_F(DialogCommandsTest, EscapeLeavesTheInputDialogOpen) {
    // The second argument has Escape pressed before the reply is confirmed, so the dialog must
    // survive it for the text to reach the variable.
    sim::QueueInputReply("typed", true);
    RunLine("InputBox, out, T, P");
    ASSERT_EQ(1u, sim::Dialogs().size());
    EXPECT_TRUE(sim::Dialogs()[0].stayedOpenOnEscape);
    EXPECT_TRUE(sim::Dialogs()[0].ended);  // by OK afterwards
    EXPECT_EQ("typed", Var("out"));
}

}  // namespace
