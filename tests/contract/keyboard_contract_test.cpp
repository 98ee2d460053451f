// The keyboard as the key sender relies on it: the layout's key and shift
// state of characters and the scan codes of virtual keys, alike on the sim
// and on Windows with a US layout. (Wine on a virtual display takes its
// layout from the X server's keymap, which has no key for '(' and ')', puts '<' on
// the extra key of 102-key keyboards and gives the keypad no scan codes;
// those are left out here.)
#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/keyboard.h"
#include "platform/own_windows.h"
#include "platform/shell.h"

using namespace platform;

class KeyboardContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
};

TEST_F(KeyboardContract, CharactersMapToTheirKeysAndShiftStates) {
    struct {
        char c;
        int16_t key;
    } cases[] = {
        {'a', 0x41},  {'z', 0x5A},  {'A', 0x141}, {'Z', 0x15A}, {'0', 0x30},  {'9', 0x39},
        {'!', 0x131}, {'@', 0x132}, {' ', 0x20},  {'-', 0xBD},  {'_', 0x1BD}, {'=', 0xBB},
        {'+', 0x1BB}, {'[', 0xDB},  {'{', 0x1DB}, {']', 0xDD},  {'}', 0x1DD}, {'\\', 0xDC},
        {'|', 0x1DC}, {';', 0xBA},  {':', 0x1BA}, {'\'', 0xDE}, {'"', 0x1DE}, {',', 0xBC},
        {'.', 0xBE},  {'>', 0x1BE}, {'/', 0xBF},  {'?', 0x1BF}, {'`', 0xC0},  {'~', 0x1C0},
        {'\t', 0x09}, {'\r', 0x0D}, {'\b', 0x08},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key, KeyOfCharacter(c.c)) << "character 0x" << std::hex << int(c.c);
    }
}

TEST_F(KeyboardContract, VirtualKeysHaveTheirScanCodes) {
    struct {
        uint8_t vk;
        uint8_t scan;
    } cases[] = {
        {0x41, 0x1E}, {0x51, 0x10}, {0x5A, 0x2C}, {0x31, 0x02}, {0x30, 0x0B}, {0x0D, 0x1C},
        {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x14, 0x3A}, {0x20, 0x39}, {0x1B, 0x01},
        {0x08, 0x0E}, {0x09, 0x0F}, {0x70, 0x3B}, {0x7B, 0x58}, {0x25, 0x4B}, {0x26, 0x48},
        {0x2E, 0x53}, {0xBC, 0x33}, {0xBF, 0x35},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.scan, ScanCodeOfKey(c.vk)) << "virtual key 0x" << std::hex << int(c.vk);
    }
}

TEST_F(KeyboardContract, OemScanCodesOfCharacters) {
    EXPECT_EQ(0x1E, OemScanCodeOfCharacter('a'));
    EXPECT_EQ(0x1E, OemScanCodeOfCharacter('A'));
    EXPECT_EQ(0x02, OemScanCodeOfCharacter('!'));
    EXPECT_EQ(0x39, OemScanCodeOfCharacter(' '));
}

namespace {

// A window of our own whose first timer expiry ends the message loop, so
// that the events sent so far reach their window before the test reads it.
bool QuitOnTimer(Window, uint32_t message, uintptr_t, intptr_t, intptr_t* result) {
    if (message != kMsgTimer) return false;
    QuitMessageLoop(0);
    *result = 0;
    return true;
}

void DeliverPendingInput(Window window) {
    ArmTimer(window, 1, 300);
    RunMessageLoop();
    StopTimer(window, 1);
}

}  // namespace

// '(' has no key on every layout, and no layout has one for the accented
// letters: the Unicode events deliver them all as characters.
TEST_F(KeyboardContract, CharacterEventsTypeIntoTheFocusedEdit) {
    static bool registered = false;
    if (!registered) registered = RegisterWindowClass("ParvelKeyboardContract", QuitOnTimer);
    WindowParams topSpec = {"ParvelKeyboardContract",
                            "Parvel keyboard contract",
                            kStyleOverlappedWindow | kStyleVisible,
                            0,
                            20,
                            20,
                            300,
                            200,
                            nullptr,
                            0};
    Window top = CreateWindowFrom(topSpec);
    ASSERT_NE(nullptr, top);
    WindowParams editSpec = {
        "edit", "", kStyleChild | kStyleVisible | kStyleBorder, 0, 0, 0, 200, 30, top, 1};
    Window edit = CreateWindowFrom(editSpec);
    ASSERT_NE(nullptr, edit);
    SetForegroundWin(top);
    SetKeyboardFocus(edit);
    for (char c : {'(', '\xE9', '\xDF', ')'}) {
        ASSERT_TRUE(SendCharacterEvent(c, 0));
        ASSERT_TRUE(SendCharacterEvent(c, kKeyRelease));
    }
    DeliverPendingInput(top);
    char text[32];
    GetWindowTitle(edit, text, sizeof text);
    EXPECT_STREQ("(\xE9\xDF)", text);
    DestroyWindowNow(top);
}

TEST_F(KeyboardContract, CapsLockTogglesWithItsKeyEvents) {
    const uint8_t kCapsLock = 0x14;
    bool before = CapsLockOn();
    for (int press = 0; press < 2; ++press) {
        SendKeyEvent(kCapsLock, ScanCodeOfKey(kCapsLock), 0);
        SendKeyEvent(kCapsLock, ScanCodeOfKey(kCapsLock), kKeyRelease);
        contract::TakeInput();
        EXPECT_EQ(press == 0 ? !before : before, CapsLockOn()) << press;
    }
}
