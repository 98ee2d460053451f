// The parameter table of the commands, by command id (Cmd::Id).
#include "tools/parvelc/command_syntax.h"

#include "lang/command_table.h"
#include "lang/key_names.h"

namespace parvelc {
namespace {

using K = ParamKind;

constexpr ParamSyntax kTitle = {"title", K::Title};
constexpr ParamSyntax kText = {"text", K::WindowText};
constexpr ParamSyntax kCommand = {"command", K::Command};
constexpr ParamSyntax kOnOff = {"On|Off", K::OnOff};
constexpr ParamSyntax kMs = {"milliseconds", K::Number};
constexpr ParamSyntax kOutput = {"output variable", K::Output};
constexpr ParamSyntax kInput = {"input variable", K::Variable};
constexpr ParamSyntax kVariable = {"variable", K::Variable};
constexpr ParamSyntax kCount = {"count", K::Number};
constexpr ParamSyntax kX = {"x", K::Number};
constexpr ParamSyntax kY = {"y", K::Number};
constexpr ParamSyntax kFile = {"file", K::Path};
constexpr ParamSyntax kSection = {"section", K::Text};
constexpr ParamSyntax kKey = {"key", K::Text};
constexpr ParamSyntax kRoot = {"root key", K::RootKey};
constexpr ParamSyntax kSubkey = {"subkey", K::Path};
constexpr ParamSyntax kValueName = {"value name", K::Text};
constexpr ParamSyntax kControl = {"control", K::Control};
constexpr ParamSyntax kWidthVar = {"width variable", K::Output};
constexpr ParamSyntax kHeightVar = {"height variable", K::Output};
constexpr ParamSyntax kXVar = {"x variable", K::Output};
constexpr ParamSyntax kYVar = {"y variable", K::Output};
constexpr ParamSyntax kMouseButton = {"Left|Right|Middle", K::Word, "Left|Right|Middle",
                                      "clicks with the left button"};
constexpr ParamSyntax kShowOption = {"hide|min|max", K::Word, "hide|min|max",
                                     "starts the program in a normal window"};
constexpr ParamSyntax kFindKinds = {"files|folders|both", K::Word, "files|folders|both",
                                    "lists files only"};
constexpr ParamSyntax kTimeKind = {"M|C|A", K::Word, "M|C|A",
                                   "takes the first letter: C created, A accessed, else modified"};
constexpr ParamSyntax kRegistryType = {"type", K::Word,
                                       "REG_SZ|REG_EXPAND_SZ|REG_MULTI_SZ|REG_DWORD|REG_BINARY",
                                       "takes the value as text, as for REG_SZ"};

#define WAIT_COMMAND(name)                          \
    {                                               \
        name, 3, {                                  \
            kTitle, kText, { "seconds", K::Number } \
        }                                           \
    }
#define WINDOW_COMMAND(name)       \
    {                              \
        name, 2, { kTitle, kText } \
    }
#define IF_WINDOW(name)                      \
    {                                        \
        name, 3, { kTitle, kText, kCommand } \
    }
#define RUN_COMMAND(name)                                                              \
    {                                                                                  \
        name, 3, { {"program", K::Path}, {"working directory", K::Path}, kShowOption } \
    }
// These comparisons take a Number, where other text counts as 0. IfEqual and IfNotEqual have rows
// of their own in the table because their value is Text.
#define IF_COMPARE(name)                                       \
    {                                                          \
        name, 3, { kVariable, {"value", K::Number}, kCommand } \
    }
// The variable is both operand and result, so there is no separate output parameter.
#define ENV_MATH(name)                        \
    {                                         \
        name, 2, {                            \
            kVariable, { "value", K::Number } \
        }                                     \
    }
// The output variable comes before the input variable, the order in which the handlers take them.
// Swapping the two would describe the wrong variable as the one written.
#define CUT_COMMAND(name)                    \
    {                                        \
        name, 3, { kOutput, kInput, kCount } \
    }
#define IF_STRING(name)                                         \
    {                                                           \
        name, 3, { kInput, {"search text", K::Text}, kCommand } \
    }
// One-parameter commands. An argument written in place must be wrapped in parentheses, as in
// (ParamSyntax{"keys", K::Keys}): the preprocessor does not group by braces and would split it at
// the comma into two arguments.
#define SETTING(name, param) \
    {                        \
        name, 1, { param }   \
    }
#define NO_PARAMS(name) \
    {                   \
        name, 0, {}     \
    }

const CommandSyntax kSyntax[kCommandCount] = {
    NO_PARAMS("ExeScript"),
    WAIT_COMMAND("WinWait"),
    WAIT_COMMAND("WinWaitActive"),
    WAIT_COMMAND("WinWaitClose"),
    NO_PARAMS("Quit"),
    WINDOW_COMMAND("WinActivate"),
    RUN_COMMAND("RunWait"),
    WINDOW_COMMAND("WinMinimize"),
    WINDOW_COMMAND("WinRestore"),
    WINDOW_COMMAND("WinHide"),
    WINDOW_COMMAND("WinMaximize"),
    WINDOW_COMMAND("WinClose"),
    RUN_COMMAND("Run"),
    SETTING("SetKeyDelay", kMs),
    SETTING("Sleep", kMs),
    {"LeftClick", 2, {kX, kY}},
    {"RightClick", 2, {kX, kY}},
    SETTING("Send", (ParamSyntax{"keys", K::Keys})),
    IF_WINDOW("IfWinExist"),
    IF_WINDOW("IfWinNotExist"),
    IF_WINDOW("IfWinActive"),
    IF_WINDOW("IfWinNotActive"),
    SETTING("Goto", (ParamSyntax{"label", K::Label})),
    SETTING("Gosub", (ParamSyntax{"label", K::Label})),
    SETTING("SetTitleMatchMode",
            (ParamSyntax{"mode", K::Word, "1|2",
                         "matches no window at all until the mode is set again (1: the title "
                         "starts with the text, 2: it holds the text)"})),
    {"SetEnv", 2, {{"variable", K::Output}, {"value", K::Text}}},
    {"IfExist", 2, {{"pattern", K::Path}, kCommand}},
    {"IfNotExist", 2, {{"pattern", K::Path}, kCommand}},
    {"MsgBox", 3, {{"type", K::MsgBoxType}, {"title", K::Prose}, {"text", K::Prose}}},
    {"InputBox",
     4,
     {kOutput,
      {"title", K::Prose},
      {"prompt", K::Prose},
      {"hide", K::Word, "hide", "shows the typed text in clear"}}},
    {"IfEqual", 3, {kVariable, {"value", K::Text}, kCommand}},
    {"IfNotEqual", 3, {kVariable, {"value", K::Text}, kCommand}},
    {"IfMsgBox", 2, {{"answer", K::Answer}, kCommand}},
    SETTING("HideParvelWin", kOnOff),
    {"WinMove", 6, {kTitle, kText, kX, kY, {"width", K::Number}, {"height", K::Number}}},
    {"WinSetTitle", 3, {kTitle, kText, {"new title", K::Prose}}},
    SETTING("DetectHiddenText", kOnOff),
    SETTING("WinGetActiveTitle", kOutput),
    SETTING("Exit", (ParamSyntax{"exit code", K::Number})),
    NO_PARAMS("Return"),
    NO_PARAMS("WinMinimizeAll"),
    SETTING("Break", kOnOff),
    SETTING("SetWinDelay", kMs),
    WAIT_COMMAND("WinWaitNotActive"),
    {"SplashTextOn",
     4,
     {{"width", K::Number}, {"height", K::Number}, {"title", K::Prose}, {"text", K::Prose}}},
    NO_PARAMS("SplashTextOff"),
    SETTING("Repeat", kCount),
    NO_PARAMS("EndRepeat"),
    NO_PARAMS("AdlibOn"),
    NO_PARAMS("AdlibOff"),
    ENV_MATH("EnvAdd"),
    ENV_MATH("EnvSub"),
    {"LeftClickDrag",
     4,
     {{"x1", K::Number}, {"y1", K::Number}, {"x2", K::Number}, {"y2", K::Number}}},
    {"RightClickDrag",
     4,
     {{"x1", K::Number}, {"y1", K::Number}, {"x2", K::Number}, {"y2", K::Number}}},
    WINDOW_COMMAND("WinShow"),
    {"IniRead", 4, {kOutput, kFile, kSection, kKey}},
    {"IniWrite", 4, {{"value", K::Text}, kFile, kSection, kKey}},
    SETTING("Shutdown", (ParamSyntax{"flags", K::Number})),
    WINDOW_COMMAND("WinKill"),
    {"MouseGetPos", 2, {{"x variable", K::Output}, {"y variable", K::Output}}},
    {"MouseMove", 2, {kX, kY}},
    {"RegRead", 5, {kOutput, kRegistryType, kRoot, kSubkey, kValueName}},
    {"RegWrite", 5, {kRegistryType, kRoot, kSubkey, kValueName, {"value", K::Text}}},
    {"IniDelete", 3, {kFile, kSection, kKey}},
    {"RegDelete", 3, {kRoot, kSubkey, kValueName}},
    SETTING("BlockInput", kOnOff),
    {"FileReadLine", 3, {kOutput, kFile, {"line number", K::Number}}},
    {"FileAppend", 2, {{"text", K::Prose}, kFile}},
    IF_COMPARE("IfGreater"),
    IF_COMPARE("IfLess"),
    IF_COMPARE("IfGreaterOrEqual"),
    IF_COMPARE("IfLessOrEqual"),
    CUT_COMMAND("StringRight"),
    CUT_COMMAND("StringLeft"),
    {"StringLen", 2, {kOutput, kInput}},
    {"StringMid", 4, {kOutput, kInput, {"start", K::Number}, kCount}},
    CUT_COMMAND("StringTrimRight"),
    CUT_COMMAND("StringTrimLeft"),
    SETTING("StringCaseSense", kOnOff),
    {"Random", 3, {kOutput, {"minimum", K::Number}, {"maximum", K::Number}}},
    IF_STRING("IfInString"),
    IF_STRING("IfNotInString"),
    {"StringReplace", 4, {kOutput, kInput, {"search text", K::Text}, {"replacement", K::Text}}},
    SETTING("SetBatchLines", (ParamSyntax{"lines", K::Number})),
    {"WinGetActiveStats",
     5,
     {{"title variable", K::Output},
      {"width variable", K::Output},
      {"height variable", K::Output},
      {"x variable", K::Output},
      {"y variable", K::Output}}},
    ENV_MATH("EnvMult"),
    ENV_MATH("EnvDiv"),
    NO_PARAMS("WinMinimizeAllUndo"),
    {"StringGetPos", 3, {kOutput, kInput, {"search text", K::Text}}},
    {"FileSelectFile", 3, {kOutput, {"must exist", K::Flag}, {"initial directory", K::Path}}},
    SETTING("SetStoreCapslockMode", kOnOff),
    SETTING("SetCapslockState", kOnOff),
    SETTING("HideParvelDebug", kOnOff),
    {"FileInstall", 3, {{"source", K::Path}, {"destination", K::Path}, {"overwrite", K::Flag}}},
    SETTING("FileDelete", (ParamSyntax{"pattern", K::Path})),
    SETTING("FileCreateDir", (ParamSyntax{"directory", K::Path})),
    SETTING("FileRemoveDir", (ParamSyntax{"directory", K::Path})),
    {"FileCopy", 3, {{"source", K::Path}, {"destination", K::Path}, {"overwrite", K::Flag}}},
    {"FileFind", 4, {kOutput, {"pattern", K::Path}, {"N", K::Number}, kFindKinds}},
    {"StringGetField", 4, {kOutput, kInput, {"N", K::Number}, {"separators", K::Text}}},
    SETTING("ProcessExist", (ParamSyntax{"name or id", K::Text})),
    {"ProcessWait", 2, {{"name", K::Text}, {"seconds", K::Number}}},
    {"ProcessWaitClose", 2, {{"name or id", K::Text}, {"seconds", K::Number}}},
    SETTING("ProcessClose", (ParamSyntax{"name or id", K::Text})),
    {"FileMove", 3, {{"source", K::Path}, {"destination", K::Path}, {"overwrite", K::Flag}}},
    {"FileGetSize", 2, {kOutput, kFile}},
    {"FileGetTime", 3, {kOutput, kFile, kTimeKind}},
    {"FileSetTime", 3, {{"YYYYMMDDHHMMSS", K::TimeStamp}, kFile, kTimeKind}},
    {"FileGetAttrib", 2, {kOutput, kFile}},
    {"ClipWait", 1, {{"seconds", K::Number}}},
    {"ControlGetText", 4, {kOutput, kTitle, kText, kControl}},
    {"ControlSetText", 4, {kTitle, kText, kControl, {"new text", K::Text}}},
    {"ControlClick", 5, {kTitle, kText, kControl, kMouseButton, kCount}},
    {"ControlSend", 4, {kTitle, kText, kControl, {"keys", K::Keys}}},
    {"ControlFocus", 3, {kTitle, kText, kControl}},
    {"ControlGetPos", 7, {kXVar, kYVar, kWidthVar, kHeightVar, kTitle, kText, kControl}},
    {"ControlCheck", 4, {kTitle, kText, kControl, kOnOff}},
    {"ControlChoose", 4, {kTitle, kText, kControl, {"item", K::Text}}},
    {"ControlGetList", 4, {kOutput, kTitle, kText, kControl}},
    {"ControlWait", 4, {kTitle, kText, kControl, {"seconds", K::Number}}},
    {"WinGetText", 3, {kOutput, kTitle, kText}},
    {"WinGetClass", 3, {kOutput, kTitle, kText}},
    {"WinGetPos", 6, {kXVar, kYVar, kWidthVar, kHeightVar, kTitle, kText}},
    {"WinGetProgram", 3, {kOutput, kTitle, kText}},
    {"WinGetId", 3, {kOutput, kTitle, kText}},
    SETTING("SetTitleForms", kOnOff),
};

}  // namespace

// The id is used as an index without a check, so callers must pass a value from 0 to kCommandCount
// - 1. The row is static, so the reference stays valid for the whole run.
const CommandSyntax& SyntaxOf(int32_t commandId) { return kSyntax[commandId]; }

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (int32_t id = 0; id < kCommandCount; ++id)
        names.push_back(kSyntax[id].displayName);
    return names;
}

std::vector<std::string> KeyNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < kKeyNameCount; ++i)
        names.push_back(KeyNameAt(i));
    return names;
}

std::string SyntaxLine(int32_t commandId) {
    const CommandSyntax& syntax = kSyntax[commandId];
    // The minimum comes from the runtime's table, so the brackets follow what the runtime accepts.
    const int required = kCommandTable[commandId].minParams;
    std::string line = syntax.displayName;
    // Collects one bracket for each optional parameter, since the brackets nest and all close at
    // the end.
    std::string closing;
    for (int i = 0; i < syntax.count; ++i) {
        // With three parameters and a minimum of 1, i = 0 adds ", title", i = 1 adds " [, text"
        // and i = 2 adds " [, seconds". The closing text is then "]]", giving "WinWait, title [,
        // text [, seconds]]".
        if (i >= required) {
            line += " [";
            closing += "]";
        }
        line += std::string(", ") + syntax.params[i].name;
    }
    // With no optional parameter, closing is empty and the line ends after the last label; a
    // command without parameters gives just its name.
    return line + closing;
}

}  // namespace parvelc
