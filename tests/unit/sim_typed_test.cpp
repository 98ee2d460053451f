// The sim's "typed" trace: what the key presses of a Send type, written
// back in the Send language, and the foreground window's focus control
// that the keys type into.
#include <gtest/gtest.h>

#include "platform/sim/sim.h"
#include "script_runner.h"

namespace {

std::string typed;
// The sink is a plain function with no state of its own, so the text gathers in the
// namespace-level string; kinds other than "typed" are dropped.
void Collect(const char* kind, const std::string& text) {
    if (std::string(kind) == "typed") typed += text;
}

class SimTypedTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The string outlives each test, so it is emptied before the sink goes in, which leaves no
        // text from an earlier test.
        typed.clear();
        sim::SetTraceSink(Collect);
    }
    void TearDown() override {
        sim::SetTraceSink(nullptr);
        ScriptTest::TearDown();
    }
};

TEST_F(SimTypedTest, TypedTextReadsAsTheSendThatTypedIt) {
    struct Case {
        const char* send;
        const char* typed;
    };
    const Case cases[] = {
        {"Hello World", "Hello World"},
        {"a{ENTER}b{TAB}c", "a{ENTER}b{TAB}c"},
        {"{!}{^}{+}{{}{}}", "{!}{^}{+}{{}{}}"},
        {"^a!f^{ENTER}", "^a!f^{ENTER}"},
        {"+{HOME}{BACKSPACE}{LEFT 2}", "+{HOME}{BACKSPACE}{LEFT}{LEFT}"},
        {"{F5}{DEL}", "{F5}{DEL}"},
        {"{SHIFTDOWN}ab{SHIFTUP}c", "ABc"},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        typed.clear();
        Run(std::string("SetKeyDelay, 0\nSend, ") + c.send + "\n");
        EXPECT_EQ(c.typed, typed) << c.send;
    }
}

TEST_F(SimTypedTest, KeysTypeIntoTheForegroundWindowsFocusControl) {
    sim::Window editor = sim::AddWindow("Notepad", "Editor");
    sim::Window edit = sim::AddChild(editor, "Edit", "x");
    sim::Info(editor).focusChild = edit;
    sim::Window other = sim::AddWindow("SimWindow", "Other");
    sim::SetForeground(other);
    // Other has no focus child set, so "lost" reaches neither title; after WinActivate, yz and
    // Enter are added to the edit's x, giving xyz and a line break.
    Run("SetKeyDelay, 0\nSend, lost\nWinActivate, Editor\nSend, yz{ENTER}\n");
    EXPECT_EQ("xyz\r\n", sim::Info(edit).title);
    EXPECT_EQ("Other", sim::Info(other).title);
}

}  // namespace
