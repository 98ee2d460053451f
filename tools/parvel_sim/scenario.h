// A scenario for parvel-sim: the desktop a script meets (windows, answers
// for its boxes and dialogs, programs, files, INI files and registry values)
// and what must hold at the end. The format is TOML (docs/parvel-sim.md).
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace scenario {

// A control of a scenario's window, as the control commands see it.
struct Control {
    std::string className;
    std::string text;
    int64_t id = 0;
    int32_t checked = 0;  // a button's check state; a check box when set or `checkbox`
    bool checkbox = false;
    std::vector<std::string> items;  // a list or combo box's items
    int32_t selected = -1;
    bool disabled = false;
    bool hidden = false;
    bool hung = false;  // stops answering: the control commands time out on it
};

struct Window {
    std::string title;
    std::string program;  // the program's file name, as WinGetProgram reads it
    std::vector<Control> controls;
    std::string className = "SimWindow";
    uint64_t appear = 0;
    bool closes = false;
    uint64_t close = 0;
    bool active = false;
    bool hidden = false;
    std::vector<std::string> texts;  // child controls' texts
    bool hasEdit = false;            // an edit control that typed keys go into
    std::string edit;
};

struct BoxAnswer {
    std::string title;  // empty: the next box in order that no titled answer takes
    int reply = 0;      // platform::kReply...
    std::string word;   // as written
};

struct DialogAnswer {
    std::string text;
    bool cancel = false;
};

struct Program {
    std::string name;  // lower case, without ".exe"
    std::string window;
    int32_t exitCode = 0;
    uint64_t runMs = UINT64_MAX / 2;
    std::vector<std::pair<std::string, int32_t>> exitCodeByWord;  // from exit_codes
    bool running = false;  // runs already when the script starts (for ProcessExist and the rest)
};

struct FileSetting {
    std::string path;
    std::string contents;
};

struct IniSetting {
    std::string file, section, key, value;
};

struct RegistrySetting {
    uint32_t root = 0;
    std::string key;  // below the root
    std::string name;
    bool isNumber = false;
    uint32_t number = 0;
    std::string text;
    std::string display;  // the key as written
};

struct TypedExpectation {
    std::string window, text;
};

struct FileExpectation {
    std::string path;
    bool exists = true;
    std::string contents;
    bool checkContents = false;
};

struct BoxExpectation {
    std::string title, text;
    bool hasTitle = false, hasText = false;
};

struct Scenario {
    bool hasTimeLimit = false;
    uint64_t timeLimit = 0;
    std::vector<Window> windows;
    std::vector<BoxAnswer> boxes;
    std::vector<DialogAnswer> inputs;
    std::vector<DialogAnswer> fileDialogs;
    std::vector<Program> programs;
    std::vector<FileSetting> files;
    std::vector<IniSetting> inis;
    std::vector<RegistrySetting> registry;
    // Expectations.
    bool expectsExitCode = false;
    int32_t exitCode = 0;
    std::vector<TypedExpectation> typed;
    std::vector<FileExpectation> expectedFiles;
    std::vector<RegistrySetting> expectedRegistry;
    std::vector<IniSetting> expectedInis;
    std::vector<BoxExpectation> expectedBoxes;
    bool expectsAnything = false;
};

// Reads the scenario file; false with `error` ("FILE:LINE: message") when it
// is not valid TOML or not a valid scenario.
bool Load(const std::string& path, Scenario* out, std::string* error);

// Reply codes of the answer words ok, cancel, abort, retry, ignore, yes, no,
// tryagain and continue (any case); 0 for another word.
int ReplyOfWord(const std::string& word);
// The name of a reply's button, as the box shows it ("Try Again").
std::string ReplyName(int reply);
// Whether a box of type `flags` has a button that gives `reply`.
bool BoxCanGive(uint32_t flags, int reply);
// The buttons of a box of type `flags`, as "Yes/No".
std::string ButtonsOf(uint32_t flags);
// Whether a box is the program's own error box, which stops the script and
// is always answered with its one button, OK.
bool IsErrorBox(const char* caption, uint32_t flags);
// A program name as the sim matches it: lower case, no directory, no ".exe".
std::string ProgramKey(const std::string& name);
// The root of a registry key name such as HKEY_CURRENT_USER\Software, read
// as a script reads it; false with `reason` for another root (HKCU among
// them: a script would take it for HKEY_LOCAL_MACHINE).
bool SplitRegistryKey(const std::string& key, uint32_t* root, std::string* subkey,
                      std::string* reason);

}  // namespace scenario

namespace scenario {

// What the run left for the expectations.
struct RunFacts {
    int32_t exitCode = 0;
    bool errorBox = false;
    // The text typed while each window was active, by its title then.
    std::vector<std::pair<std::string, std::string>> typed;
    // Answers the scenario gave that the box's buttons cannot give, or
    // that differ from a box's title only in case.
    std::vector<std::string> answerErrors;
    // Which of the scenario's box answers a box took.
    std::shared_ptr<std::vector<bool>> boxAnswersUsed;
};

// Sets the sim's desktop up as the scenario says (after sim::Reset, with the
// sandbox open); false with `error` when a file cannot be placed.
bool Arrange(const Scenario& s, RunFacts* facts, std::string* error);

struct Verdict {
    bool pass;
    std::string what;    // the expectation, as one line
    std::string detail;  // what was found instead, for a failure
};
std::vector<Verdict> Check(const Scenario& s, const RunFacts& facts);

}  // namespace scenario
