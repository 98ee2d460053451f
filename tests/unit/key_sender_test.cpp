// Keystroke emission and the Send key language on the sim's keyboard: the
// exact event sequences, their pauses, and the text an edit control gets.
#include "input/key_sender.h"
#include "platform/keyboard.h"
#include "test_support.h"

namespace {

// Every test starts with the focus in an Edit child, so one SendKeys call can be checked from two
// sides: Send gives the key events it raised, and Typed gives the text they left behind. KeyDelay
// is 0 unless a test sets it, which keeps the sim's clock out of the results.
class KeySenderTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        keySender.KeyDelay = 0;
        platform::Window notepad = sim::AddWindow("Notepad", "Untitled - Notepad");
        edit_ = sim::AddChild(notepad, "Edit", "");
        sim::SetFocus(edit_);
    }
    std::string Typed() { return sim::Info(edit_).title; }
    // Counts the events before the call and formats only the later ones, so a test can chain Sends
    // and check each alone. After "{SHIFTDOWN}", Send("A") returns "a+ a-" without the earlier
    // "Shift+".
    std::string Send(const char* text) {
        size_t before = sim::KeyEvents().size();
        keySender.SendKeys(text);
        return sim::KeyEventsAsText(before);
    }
    platform::Window edit_ = nullptr;
};

// In the expected text, "+" after a key is its press and "-" its release. A repeat count of 0 or
// of letters still gives one keystroke, while -2 gives none. A brace that is never closed is typed
// as itself, and "{abc}" sends only its first character. "{ASC 65}" holds Alt around keypad 6 and
// 5, which are vk66 and vk65.
TEST_F(KeySenderTest, SendEventSequences) {
    struct {
        const char* text;
        const char* events;
    } cases[] = {
        {"ab", "a+ a- b+ b-"},
        {"A", "Shift+ a+ a- Shift-"},
        {"^c", "Ctrl+ c+ c- Ctrl-"},
        {"+abc", "Shift+ a+ a- Shift- b+ b- c+ c-"},
        {"^+{ESC}", "Ctrl+ Shift+ vk1B+ vk1B- Ctrl- Shift-"},
        {"!{F4}", "Alt+ vk73+ vk73- Alt-"},
        {"{Enter}{enter}{ENTER}", "Enter+ Enter- Enter+ Enter- Enter+ Enter-"},
        {"{LEFT 3}", "vk25+ vk25- vk25+ vk25- vk25+ vk25-"},
        {"{LEFT 0}{LEFT x}", "vk25+ vk25- vk25+ vk25-"},
        {"{LEFT   2}", "vk25+ vk25- vk25+ vk25-"},
        {"{a 3}", "a+ a- a+ a- a+ a-"},
        {"{abc}", "a+ a-"},
        {"a#b", "a+ a- b+ b-"},
        {"{!}{#}", "Shift+ 1+ 1- Shift- Shift+ 3+ 3- Shift-"},
        {"x{y", "x+ x- Shift+ vkDB+ vkDB- Shift- y+ y-"},
        {"^x{y", "Ctrl+ x+ x- Ctrl- Shift+ vkDB+ vkDB- Shift- y+ y-"},
        {"}", "Shift+ vkDD+ vkDD- Shift-"},
        {"{ASC 65}", "Alt+ vk66+ vk66- vk65+ vk65- Alt-"},
        {"{ASC 0233}", "Alt+ vk60+ vk60- vk62+ vk62- vk63+ vk63- vk63+ vk63- Alt-"},
        {"{}", ""},
        {"{LEFT -2}", ""},
    };
    // The reset keeps a modifier held or pending in one case out of the next. KeyDelay is set
    // after it, so that each case runs without pauses whatever value the reset leaves.
    for (const auto& c : cases) {
        ResetProgramState();
        keySender.KeyDelay = 0;
        EXPECT_EQ(c.events, Send(c.text)) << c.text;
    }
}

TEST_F(KeySenderTest, TextArrivesInTheFocusedEdit) {
    keySender.SendKeys("Hello, World{!} 1{+}2=3 {ENTER}(x_y) \\ \"q\" ~");
    EXPECT_EQ("Hello, World! 1+2=3 \r\n(x_y) \\ \"q\" ~", Typed());
}

TEST_F(KeySenderTest, ExtendedKeysCarryTheFlagOnPressAndRelease) {
    struct {
        const char* name;
        bool extended;
    } cases[] = {{"LEFT", true},     {"RIGHT", true},        {"UP", true},    {"DOWN", true},
                 {"HOME", true},     {"END", true},          {"PGUP", true},  {"PGDN", true},
                 {"INSERT", true},   {"DELETE", true},       {"LWIN", false}, {"NUMPADDIV", false},
                 {"APPSKEY", false}, {"PRINTSCREEN", false}, {"ENTER", false}};
    for (const auto& c : cases) {
        ResetProgramState();
        keySender.KeyDelay = 0;
        keySender.SendKeys((std::string("{") + c.name + "}").c_str());
        ASSERT_EQ(2u, sim::KeyEvents().size()) << c.name;
        // Bit 1 marks an extended key and bit 2 a release. An extended key therefore gives 1 and
        // then 1 + 2 = 3, a plain one 0 and then 2.
        EXPECT_EQ(c.extended ? 1u : 0u, sim::KeyEvents()[0].flags) << c.name;
        EXPECT_EQ(c.extended ? 3u : 2u, sim::KeyEvents()[1].flags) << c.name;
        EXPECT_EQ(platform::ScanCodeOfKey(sim::KeyEvents()[0].virtualKey),
                  sim::KeyEvents()[0].scanCode);
    }
}

TEST_F(KeySenderTest, EveryEventWaitsTheKeyDelay) {
    keySender.KeyDelay = 20;
    uint64_t start = sim::Now();
    keySender.SendKeys("aB");
    const auto& events = sim::KeyEvents();
    ASSERT_EQ(6u, events.size());
    // "aB" makes six events: a+ a- Shift+ b+ b- Shift-. The wait follows its event, so event i
    // comes at start + 20 * i, and the pause after the last one takes the clock to 6 * 20 = 120.
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(start + 20 * i, events[i].time);
    EXPECT_EQ(start + 120, sim::Now());
    keySender.KeyDelay = -50;  // no pause at all
    keySender.SendKeys("c");
    EXPECT_EQ(start + 120, sim::Now());
}

TEST_F(KeySenderTest, HeldModifiersAreNotPressedAgain) {
    EXPECT_EQ("Shift+", Send("{SHIFTDOWN}"));
    EXPECT_EQ("a+ a-", Send("A"));  // Shift already held: no second press
    // A second press of a held key sends nothing and is not counted, so the single {SHIFTUP} below
    // is enough to release it.
    EXPECT_EQ("", Send("{SHIFTDOWN}"));
    EXPECT_EQ("Shift-", Send("{SHIFTUP}"));
    EXPECT_EQ("Alt+", Send("{ALTDOWN}"));
    EXPECT_TRUE(sim::KeyIsDown(0x12));  // stays down between Sends
    // The prefix finds Alt already held and neither presses nor releases it, so the hold outlasts
    // the keystroke.
    EXPECT_EQ("x+ x-", Send("!x"));
    EXPECT_EQ("vk61+ vk61- Alt-", Send("{ASC 1}"));  // ASC always ends by releasing Alt
    EXPECT_FALSE(sim::KeyIsDown(0x12));
    EXPECT_EQ(0u, keySender.ModifierFlags);
}

// A prefix at the end of the text has no key to act on. It waits in keySender until the next
// call's first key uses it up, and no event goes out before that.
TEST_F(KeySenderTest, PendingModifierCarriesToTheNextSend) {
    EXPECT_EQ("", Send("^"));
    EXPECT_EQ("Ctrl+ v+ v- Ctrl-", Send("v"));
}

TEST_F(KeySenderTest, CapsLockIsStoredAroundEachSend) {
    sim::SetCapsLock(true);
    // The first tap turns the lock off so that "a" arrives in lower case, and the second turns it
    // on again. With the lock already off, neither tap is needed.
    EXPECT_EQ("CapsLock+ CapsLock- a+ a- CapsLock+ CapsLock-", Send("a"));
    EXPECT_EQ("a", Typed());  // typed with Caps Lock off
    EXPECT_TRUE(platform::CapsLockOn());
    sim::SetCapsLock(false);
    Send("{CAPSLOCK}");
    EXPECT_FALSE(platform::CapsLockOn());  // put back as it was

    keySender.StoreCapslockMode = false;
    sim::SetCapsLock(true);
    EXPECT_EQ("b+ b-", Send("b"));
    // Without the store step the lock stays on and turns the b into a capital. The "a" is left
    // from the first Send, because the edit collects the text of the whole test.
    EXPECT_EQ("aB", Typed());
}

TEST_F(KeySenderTest, SetCapslockStateTapsOnlyWhenItDiffers) {
    sim::SetCapsLock(true);
    RunLine("SetCapslockState, On");
    EXPECT_TRUE(sim::KeyEvents().empty());
    RunLine("SetCapslockState, off");
    EXPECT_EQ("CapsLock+ CapsLock-", sim::KeyEventsAsText());
    EXPECT_FALSE(platform::CapsLockOn());
    RunLine("SetCapslockState, yes");  // anything but On is off
    // The count is still the 2 events of the tap before: "yes" asks for off, and the lock is off
    // already.
    EXPECT_EQ(2u, sim::KeyEvents().size());
}

TEST_F(KeySenderTest, AltGrCharactersOnAGermanLayout) {
    sim::SetLayout(sim::Layout::German);
    keySender.SendKeys("a@z{[}");
    // "@" and "[" need AltGr here, which goes out as Ctrl and Alt pressed together around the key.
    // Comparing the text as well shows that the sim's layout turns these chords back into the same
    // characters.
    EXPECT_EQ("a+ a- Ctrl+ Alt+ q+ q- Ctrl- Alt- y+ y- Ctrl+ Alt+ 8+ 8- Ctrl- Alt-",
              sim::KeyEventsAsText());
    EXPECT_EQ("a@z[", Typed());
}

TEST_F(KeySenderTest, CharactersWithoutAKeyAreNotTypedWithoutUnicodeInjection) {
    sim::SetUnicodeInput(false);
    sim::SetLayout(sim::Layout::VirtualDisplay);
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    // The prefixes before ")" must be used up even though nothing is typed, or they would act on
    // the next Send; hence the check that ModifierFlags is 0.
    EXPECT_EQ("a+ a- b+ b-", Send("a\xA7"
                                  "b(^!+)"));  // neither the section sign nor ( ) have keys
    EXPECT_EQ("ab", Typed());
    EXPECT_EQ(0u, keySender.ModifierFlags);
}

// On the layout of a virtual display, ( and ) have no key; no layout has
// keys for accented letters (cp1252 bytes). Those go out as themselves.
TEST_F(KeySenderTest, CharactersWithoutAKeyGoOutAsUnicodeEvents) {
    sim::SetLayout(sim::Layout::VirtualDisplay);
    struct {
        const char* text;
        const char* events;
    } cases[] = {
        {"(a)", "'('+ '('- a+ a- ')'+ ')'-"},
        {"\xE9\xFC", "'\xE9'+ '\xE9'- '\xFC'+ '\xFC'-"},
        {"+(B", "'('+ '('- Shift+ b+ b- Shift-"},  // no Shift for a character without a key
        {"^!(", "'('+ '('-"},
        {"{( 2}", "'('+ '('- '('+ '('-"},
        {"{SHIFTDOWN}(", "Shift+ '('+ '('-"},               // held keys stay held
        {"{ASC 40}", "Alt+ vk64+ vk64- vk60+ vk60- Alt-"},  // keypad codes keep their keys
    };
    // The layout is chosen again after each reset, since the expected events hold only where "("
    // and ")" have no key.
    for (const auto& c : cases) {
        ResetProgramState();
        sim::SetLayout(sim::Layout::VirtualDisplay);
        keySender.KeyDelay = 0;
        EXPECT_EQ(c.events, Send(c.text)) << c.text;
    }
}

TEST_F(KeySenderTest, EveryCharacterOfASendLineArrives) {
    sim::SetLayout(sim::Layout::VirtualDisplay);
    // RunLine puts the text through the script parser first, so "\%" reaches the sender as a plain
    // percent sign, and "{{}" is then typed as one opening brace.
    RunLine("Send, (a) [b] {{}c} \xE9 \xFC \xDF 100\\%");
    EXPECT_EQ("(a) [b] {c} \xE9 \xFC \xDF 100%", Typed());
}

TEST_F(KeySenderTest, UnicodeEventsWaitTheKeyDelay) {
    sim::SetLayout(sim::Layout::VirtualDisplay);
    keySender.KeyDelay = 15;
    uint64_t start = sim::Now();
    keySender.SendKeys("{( 2}");
    const auto& events = sim::KeyEvents();
    ASSERT_EQ(4u, events.size());
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(start + 15 * i, events[i].time);
    // Two repeats of a press and a release make 4 events, and each is followed by its wait: 4 * 15
    // = 60.
    EXPECT_EQ(start + 60, sim::Now());
}

TEST_F(KeySenderTest, SendCommandTypesItsWholeRest) {
    keySender.KeyDelay = 0;
    RunLine("Send, Dear Sir\\, hello{ENTER}");
    EXPECT_EQ("Dear Sir, hello\r\n", Typed());
}

}  // namespace
