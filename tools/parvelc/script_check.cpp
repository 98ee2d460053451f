// The checker. Every line is cut, trimmed and numbered as the runtime's
// loader does; its variable references are replaced by a mark that stands
// for any value (values arrive escaped, so they never split arguments),
// and the line is then taken apart as the runtime's ArgSplitter does
// (TakeArgument, which also keeps where each character came from) and
// with its command table. A finding is an error only where the runtime's outcome
// cannot depend on a variable and the line stops the script whenever it
// runs; everything else is a warning.
#include "tools/parvelc/script_check.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "lang/arg_splitter.h"
#include "lang/block_map.h"
#include "lang/builtin_names.h"
#include "lang/command_table.h"
#include "lang/control_names.h"
#include "lang/key_names.h"
#include "lang/registry_roots.h"
#include "lang/reply_words.h"
#include "lang/text.h"
#include "tools/parvelc/command_syntax.h"
#include "tools/parvelc/edit_distance.h"
#include "tools/parvelc/file_reading.h"
#include "tools/parvelc/script_scan.h"
#include "tools/parvelc/source_path.h"
#include "tools/parvelc/text_encoding.h"

namespace parvelc {
namespace {

// The runtime's script store cuts lines at its longest text.
constexpr size_t kMaxLine = size_t(kMaxText);
// The work (cells of the edit-distance table) spent on "did you mean"
// hints for labels in one script; a script of thousands of misspelt
// jumps gets hints for the first ones only, so that it checks in time
// linear in its length.
constexpr size_t kLabelHintBudget = 40000000;

const char kUnknownCommand[] = "\"Unknown command.\"";
const char kWrongCount[] = "\"The number of parameters is incorrect.\"";
const char kBadVariables[] = "\"Unable to expand the variables in this line. (Badly formatted).\"";
const char kNoLabel[] = "\"Unable to find requested label.\"";
// The load errors of a script whose blocks do not pair.
const char kBlockCloseUnpaired[] = "\"This } closes no block.\"";
const char kBlockOpenUnpaired[] = "\"This block has no } to close it.\"";
const char kElseWithoutIf[] = "\"This Else follows no } of an If-command's block.\"";
const char kBadElse[] = "\"Else must be followed by { or by an If-command whose command is {.\"";
const char kTextAfterBlockEnd[] = "\"Only Else may follow } on its line.\"";
const char kBlockWithoutIf[] =
    "\"A block opens only as the command { at the end of an If-command's line.\"";
const char kUnderflow[] =
    "\"Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
    "Repeat).\"";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Folds the letters A to Z only. Other bytes pass unchanged in any locale, so an accented letter
// matches in the same case alone.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool HasMark(const std::string& text) { return text.find(kVariableMark) != std::string::npos; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Takes an argument with the runtime's splitter; true when no comma followed.
bool Take(char delimiter, const std::string& line, std::string& out, int32_t& pos) {
    TakenArgument arg;
    bool ended = TakeArgument(delimiter, line, pos, arg);
    out.swap(arg.value);
    return ended;
}

// What a line does to the order in which lines run.
struct Flow {
    enum Kind : uint8_t { Next, Stop, Goto, Gosub, Return, Repeat, EndRepeat } kind = Next;
    // Set for a command behind an If. The line may then do nothing, so Walk follows the next line
    // as well as the command's own way.
    bool conditional = false;
    int target = 0;  // the main-list index of a known label; 0 unknown or missing
};

struct LineInfo {
    Flow flow;
    BlockLine block = BlockLine();  // the main line's place in the block map
};

// What the modifier characters of the Send language do.
const char* ModifierName(char c) {
    switch (c) {
        case '!': return "Alt";
        case '+': return "Shift";
        case '^': return "Ctrl";
        default: return nullptr;
    }
}
bool IsModifier(char c) { return c == '!' || c == '+' || c == '^' || c == '#'; }

// Environment variables that tell child programs where the system is:
// a script's variables are the environment of every program it starts.
const char* const kSystemEnvironment[] = {
    "PATH",
    "PATHEXT",
    "COMSPEC",
    "SYSTEMROOT",
    "WINDIR",
    "TEMP",
    "TMP",
    "USERPROFILE",
    "APPDATA",
    "LOCALAPPDATA",
    "PROGRAMDATA",
    "PROGRAMFILES",
    "PROGRAMFILES(X86)",
    "COMMONPROGRAMFILES",
    "SYSTEMDRIVE",
    "HOMEDRIVE",
    "HOMEPATH",
    "ALLUSERSPROFILE",
    "PUBLIC",
    "PSMODULEPATH",
    "USERNAME",
    "USERDOMAIN",
    "COMPUTERNAME",
    "OS",
    "PROCESSOR_ARCHITECTURE",
    "NUMBER_OF_PROCESSORS",
};

bool IsSystemEnvironmentName(const std::string& name) {
    for (const char* known : kSystemEnvironment) {
        if (EqualsNoCase(name.c_str(), known)) return true;
    }
    return false;
}

// Whether `word` is one of the words of `words` ("hide|min|max"), any case.
bool IsOneOf(const std::string& word, const char* words) {
    std::string folded = Folded(word);
    std::string list = Folded(words);
    size_t at = 0;
    while (at <= list.size()) {
        size_t bar = list.find('|', at);
        if (bar == std::string::npos) bar = list.size();
        if (list.compare(at, bar - at, folded) == 0 && bar - at == folded.size()) return true;
        at = bar + 1;
    }
    return false;
}

std::vector<std::string> WordsOf(const char* words) {
    std::vector<std::string> out;
    std::string list = words;
    size_t at = 0;
    while (at <= list.size()) {
        size_t bar = list.find('|', at);
        if (bar == std::string::npos) bar = list.size();
        out.push_back(list.substr(at, bar - at));
        at = bar + 1;
    }
    return out;
}

// The replies a message box of `type` can give (reply codes).
std::vector<int> RepliesOf(int32_t type) {
    switch (type & 0xF) {
        case 0: return {1};
        case 1: return {1, 2};
        case 2: return {3, 4, 5};
        case 3: return {6, 7, 2};
        case 4: return {6, 7};
        case 5: return {4, 2};
        default: return {};
    }
}

class Checker {
  public:
    Checker(const CheckOptions& options, CheckResult& result)
        : options_(options), result_(result) {}

    void Run(const std::string& text);

  private:
    void FileLines(const std::string& text);
    void CheckLine(size_t index);
    // Checks the command at `pos`; `depth` counts the If-commands around it.
    Flow CheckCommand(int32_t pos, int depth);
    void CheckValue(int32_t id, const ParamSyntax& param, const TakenArgument& arg);
    void CheckNumber(int32_t id, const ParamSyntax& param, const TakenArgument& arg);
    void CheckEscapes(const ParamSyntax& param, const TakenArgument& arg);
    void CheckComment(const ParamSyntax& param, const TakenArgument& arg);
    // `posted`: ControlSend's keys, where Ctrl and Alt are left out
    // (CheckPostedKeys says so) rather than pressed.
    void CheckKeys(const TakenArgument& arg, bool posted = false);
    void CheckPostedKeys(const TakenArgument& arg);
    void CheckTitleForms(const TakenArgument& arg);
    void CheckWord(int32_t id, const ParamSyntax& param, const TakenArgument& arg);
    void CheckReply(const TakenArgument& arg);
    void CheckSetting(const ParamSyntax& param, const TakenArgument& arg);
    void CheckBuiltinAssignment(int32_t id, const TakenArgument& arg);
    void CheckLabels();
    void CheckBlocks();
    void CheckFlow();
    void CheckHeldKeys();
    std::string LabelHint(const std::string& name);

    std::string_view TextOf(const StoredLine& line) const { return result_.TextOf(line); }
    // The column one past the command word of a line (its first word).
    int WordEndColumn(const StoredLine& line) const {
        std::string_view text = TextOf(line);
        size_t end = text.find_first_of(", \t");
        return line.column + int(end == std::string::npos ? text.size() : end);
    }
    int32_t FirstNonBlank(int32_t pos) const {
        while (pos < int32_t(marked_.size()) && IsBlank(marked_[size_t(pos)]))
            ++pos;
        return pos;
    }
    int ColumnOf(int32_t markedPos) const {
        size_t at = std::min(size_t(markedPos), origin_.size() - 1);
        return line_->column + origin_[at];
    }
    // The end of the word that begins at `pos`: a comma or a blank ends it.
    int32_t WordEnd(int32_t pos) const {
        while (pos < int32_t(marked_.size()) && marked_[size_t(pos)] != ',' &&
               !IsBlank(marked_[size_t(pos)]))
            ++pos;
        return pos;
    }
    void Report(const StoredLine& line, int column, int endColumn, Severity severity,
                std::string message);
    // Points at the marked line's characters from `start` up to `end`.
    void Report(int32_t start, int32_t end, Severity severity, const std::string& message) {
        int from = ColumnOf(start);
        int to = end > start ? ColumnOf(end) : 0;
        Report(*line_, from, to > from ? to : 0, severity, message);
    }
    void Report(const TakenArgument& arg, Severity severity, const std::string& message) {
        Report(arg.start, arg.end, severity, message);
    }
    // Points at one place of the line, or (from a marked position) at the
    // word that begins there.
    void Report(const StoredLine& line, int column, Severity severity, std::string message) {
        Report(line, column, 0, severity, std::move(message));
    }
    void Report(int32_t markedPos, Severity severity, const std::string& message) {
        Report(markedPos, WordEnd(markedPos), severity, message);
    }
    // A mistake that stops the script with `box`; inside an If-command
    // only when its condition holds.
    void Fault(int32_t start, int32_t end, int depth, const std::string& what, const char* box,
               const std::string& hint = std::string()) {
        if (depth > 0) {
            Report(start, end, Severity::Warning,
                   what + ": when the condition holds, the program stops here with " + box + hint);
        } else {
            Report(start, end, Severity::Error,
                   what + ": the program stops here with " + box + hint);
        }
    }
    void Fault(int32_t markedPos, int depth, const std::string& what, const char* box,
               const std::string& hint = std::string()) {
        Fault(markedPos, WordEnd(markedPos), depth, what, box, hint);
    }
    int FindLabel(const std::string& name) const;
    void IndexLabels();

    // The labels' folded names that a Goto or Gosub finds (the first main
    // line of each text), the labels of the [ADLIB] section, and the names
    // of the main section's labels in order, for hints; made once.
    std::unordered_map<std::string, int> labelIndex_;
    std::unordered_set<std::string> adlibLabels_;
    std::vector<std::string> labelNames_;
    std::unordered_map<std::string, std::string> labelHints_;  // by folded name
    // Whether a line of the script turns the window forms on.
    bool titleForms_ = false;
    size_t labelHintBudget_ = kLabelHintBudget;

    const CheckOptions& options_;
    CheckResult& result_;
    std::vector<LineInfo> info_;  // by index in result_.lines
    std::vector<uint32_t> main_;  // indexes of the main lines, in order
    std::vector<uint32_t> adlib_;
    const StoredLine* line_ = nullptr;  // the line being checked
    std::string text_;                  // its text
    int32_t command_ = -1;              // the command being checked
    std::string marked_;
    std::vector<int> origin_;
    bool unknownJumps_ = false;      // some Goto or Gosub names a label through a variable
    bool opensBlock_ = false;        // the line being checked is a main line that opens a block
    bool brokenRepeat_ = false;      // some Repeat lacks its count
    std::vector<int> gosubTargets_;  // main-list indexes, from 1
    // Labels that [ADLIB] lines jump to. They are kept apart from gosubTargets_ because a Goto
    // counts here too.
    std::vector<int> adlibTargets_;

    // The type of the nearest MsgBox before the line being checked: -1
    // none yet, -2 one whose type comes from a variable.
    int32_t lastBoxType_ = -1;
    // Held keys: the first literal {XDOWN} of each name (with its place),
    // the names released by a literal {XUP}, and whether some Send's keys
    // come from a variable (they may release anything).
    struct HeldKey {
        std::string name;
        const StoredLine* line;
        int column;
        int endColumn;
    };
    std::vector<HeldKey> pressed_;
    std::set<std::string> released_;
    bool variableKeys_ = false;
};

void Checker::Report(const StoredLine& line, int column, int endColumn, Severity severity,
                     std::string message) {
    if (line.number != line.editorLine && severity != Severity::Note)
        message += " (the program's error box calls it line " + std::to_string(line.number) + ")";
    result_.diagnostics.push_back({line.editorLine, column, severity, message, endColumn});
}

void Checker::FileLines(const std::string& text) {
    int editorLine = 1;
    int number = 1;
    bool adlib = false;
    size_t pos = 0;
    int pieceColumn = 1;
    while (pos < text.size()) {
        size_t start = pos;
        while (pos < text.size() && pos - start < kMaxLine && text[pos] != '\r' &&
               text[pos] != '\n')
            ++pos;
        size_t length = pos - start;
        StoredLine line;
        line.editorLine = editorLine;
        line.number = number;
        const char* piece = text.data() + start;
        const void* nulAt = memchr(piece, '\0', length);
        if (nulAt != nullptr) {
            size_t nul = size_t(static_cast<const char*>(nulAt) - piece);
            Report(line, pieceColumn + int(nul), pieceColumn + int(length), Severity::Warning,
                   "a NUL byte: the program ends the line here and ignores the rest of it");
            length = nul;
        }
        size_t first = 0;
        while (first < length && IsBlank(piece[first]))
            ++first;
        size_t last = length;
        while (last > first && IsBlank(piece[last - 1]))
            --last;
        line.offset = uint32_t(start + first);
        line.length = uint16_t(last - first);
        std::string_view lineText(piece + first, last - first);
        line.column = pieceColumn + int(first == length ? 0 : first);
        bool cut =
            pos - start == kMaxLine && pos < text.size() && text[pos] != '\r' && text[pos] != '\n';
        if (cut) {
            Report(line, pieceColumn + int(kMaxLine), Severity::Warning,
                   "the line is longer than 16,384 characters: the program cuts it here and runs "
                   "the rest as a line of its own");
        }
        // A run of line breaks ends one piece; the editor counts each break.
        bool breaks = false;
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) {
            bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
            pos += crlf ? 2 : 1;
            ++editorLine;
            breaks = true;
        }
        pieceColumn = breaks ? 1 : pieceColumn + int(kMaxLine);
        if (lineText.size() >= 7 && Folded(std::string(lineText.substr(0, 7))) == "[adlib]") {
            adlib = true;
        } else if (!lineText.empty() && lineText[0] != ';') {
            line.adlib = adlib;
            result_.lines.push_back(std::move(line));
        }
        ++number;
    }
}

void Checker::IndexLabels() {
    for (size_t i = 0; i < main_.size(); ++i) {
        std::string_view view = TextOf(result_.lines[main_[i]]);
        if (view.empty() || view.back() != ':') continue;
        std::string text(view);
        bool fresh = labelIndex_.insert({Folded(text), int(i + 1)}).second;  // the first stays
        // Only a name that a Goto can spell is offered as a guess: its
        // argument is trimmed, and a comma or a percent sign would need an
        // escape.
        std::string name = text.substr(0, text.size() - 1);
        bool writable = !name.empty() && !IsBlank(name.back()) &&
                        name.find_first_of(",%\\") == std::string::npos;
        if (fresh && writable) labelNames_.push_back(name);
    }
    for (uint32_t index : adlib_) {
        std::string_view text = TextOf(result_.lines[index]);
        if (text.size() >= 2 && text.back() == ':')
            adlibLabels_.insert(Folded(std::string(text.substr(0, text.size() - 1))));
    }
}

int Checker::FindLabel(const std::string& name) const {
    auto found = labelIndex_.find(Folded(name + ":"));
    return found == labelIndex_.end() ? 0 : found->second;
}

std::string Checker::LabelHint(const std::string& name) {
    std::string folded = Folded(name);
    auto known = labelHints_.find(folded);
    if (known != labelHints_.end()) return known->second;
    std::string near =
        labelHintBudget_ > 0 ? NearestName(name, labelNames_, &labelHintBudget_) : std::string();
    labelHints_.insert({folded, near});
    return near;
}

void Checker::CheckNumber(int32_t id, const ParamSyntax& param, const TakenArgument& arg) {
    const std::string& value = arg.value;
    size_t at = 0;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
    size_t digits = at;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9')
        ++digits;
    if (digits == value.size() && digits > at) return;
    std::string command = SyntaxOf(id).displayName;
    std::string comment;
    size_t semicolon = value.find(';', digits);
    if (semicolon != std::string::npos && value.find_first_not_of(" \t", digits) == semicolon)
        comment = "; a comment needs a line of its own";
    if (digits == at) {
        Report(arg, Severity::Warning,
               Quoted(value) + " is not a number: " + command + " takes its " + param.name +
                   " as 0" + comment);
    } else {
        Report(arg, Severity::Warning,
               Quoted(value) + " is not a plain number: " + command + " reads its " + param.name +
                   " as " + std::to_string(DecimalValue(value.c_str())) + comment);
    }
}

// A single backslash before a letter or digit is a path's separator that
// the escape rule eats ("C:\Program" gives "C:Program"); before n, r and t
// it makes a line break or a tab, which is what box texts mean by it, so
// there it counts only in a path parameter or in a text that holds a
// path ("C:\", "%dir%\").
void Checker::CheckEscapes(const ParamSyntax& param, const TakenArgument& arg) {
    bool pathLike = param.kind == ParamKind::Path;
    for (int32_t i = arg.start; !pathLike && i + 1 < arg.end; ++i) {
        char c = marked_[size_t(i)];
        char next = marked_[size_t(i) + 1];
        // A drive ("C:\"; a single letter, not "Name:\n") or a directory
        // from a variable ("%dir%\"), written with a single backslash: a
        // text whose paths have doubled ones means its \t.
        bool drive = c == ':' && i >= 1 && std::isalpha(uint8_t(marked_[size_t(i) - 1])) &&
                     (i < 2 || !IsAlnum(marked_[size_t(i) - 2]));
        bool single = i + 2 >= arg.end || marked_[size_t(i) + 2] != '\\';
        if (next == '\\' && single && (drive || c == kVariableMark)) pathLike = true;
    }
    for (size_t k = 0; k + 1 < arg.from.size(); ++k) {
        int32_t i = arg.from[k];
        if (marked_[size_t(i)] != '\\') continue;
        char next = marked_[size_t(i) + 1];
        if (next == '\\' || next == ',' || next == '%' || next == kVariableMark) continue;
        bool lineBreak = next == 't' || next == 'n' || next == 'r';
        if (lineBreak ? !pathLike : !IsAlnum(next)) continue;
        std::string pair = std::string("\\") + next;
        std::string what = next == 't'   ? "a tab"
                           : next == 'n' ? "a line feed"
                           : next == 'r' ? "a carriage return"
                                         : Quoted(std::string(1, next)) + " alone";
        Report(i, i + 2, Severity::Warning,
               Quoted(pair) + " in the " + param.name + " gives " + what +
                   ", not a backslash: a backslash escapes the next character; write \\\\ for "
                   "a backslash");
    }
}

// "value ; note": the runtime reads no comment after a command, so the
// note becomes part of the value. Prose shown to a person may hold a ";".
void Checker::CheckComment(const ParamSyntax& param, const TakenArgument& arg) {
    if (param.kind == ParamKind::Prose || param.kind == ParamKind::Number) return;
    const std::string& value = arg.value;
    for (size_t at = 1; at < value.size(); ++at) {
        if (value[at] != ';' || !IsBlank(value[at - 1])) continue;
        std::string kept = value.substr(0, value.find_last_not_of(" \t", at - 1) + 1);
        Report(arg.from[at], arg.end, Severity::Warning,
               "the " + std::string(param.name) + " is " + Quoted(value) +
                   ": a \";\" after a parameter starts no comment; to store " + Quoted(kept) +
                   ", put the comment on a line of its own");
        return;
    }
}

void Checker::CheckKeys(const TakenArgument& arg, bool posted) {
    static const std::vector<std::string> names = KeyNames();
    const std::string& value = arg.value;
    // A value can hold braces of its own: only the text before the first
    // reference is certain.
    const size_t known = std::min(value.find(kVariableMark), value.size());
    if (known < value.size()) variableKeys_ = true;
    const bool complete = known == value.size();
    auto report = [&](size_t from, size_t to, const std::string& message) {
        Report(arg.from[from], arg.from[std::min(to, value.size())], Severity::Warning, message);
    };
    // Whether the character before `at` is ordinary text, so that a
    // modifier there was meant as a character.
    // "^a!f" chains keys: a character that a modifier took is no text.
    auto afterText = [&](size_t at) {
        if (at == 0) return false;
        char before = value[at - 1];
        if (before == '}' || IsModifier(before)) return false;
        return at < 2 || !IsModifier(value[at - 2]);
    };
    for (size_t at = 0; at < known; ++at) {
        char c = value[at];
        if (IsModifier(c) && afterText(at)) {
            if (posted && (c == '^' || c == '!')) continue;
            std::string key;
            if (at + 1 < known && value[at + 1] == '{') {
                size_t close = value.find('}', at + 2);
                key = close == std::string::npos ? "{" : value.substr(at + 1, close - at);
            } else if (at + 1 < known) {
                key = value[at + 1] == ' ' ? "Space" : std::string(1, value[at + 1]);
            }
            std::string does = c == '#' ? std::string("Send drops \"#\" (it types nothing)")
                               : key.empty()
                                   ? std::string("Send types nothing for it")
                                   : "Send presses " + std::string(ModifierName(c)) + "+" + key +
                                         " here, not the character " + Quoted(std::string(1, c));
            report(at, at + 1 + (key.size() == 1 ? 1 : 0),
                   Quoted(std::string(1, c)) + " is a modifier key: " + does + "; write {" +
                       std::string(1, c) + "} for the character");
            continue;
        }
        if (c != '{') continue;
        size_t close = value.find('}', at + 1);
        if (close == std::string::npos) {
            if (complete) {
                report(at, value.size(),
                       "a \"{\" without a \"}\": Send types the brace itself; write {{} for a "
                       "brace");
            }
            return;
        }
        if (close >= known) return;
        std::string group = value.substr(at + 1, close - at - 1);
        size_t space = group.find(' ');
        std::string name = group.substr(0, space);
        std::string count;
        if (space != std::string::npos) {
            size_t first = group.find_first_not_of(' ', space);
            count = first == std::string::npos ? std::string() : group.substr(first);
            while (!count.empty() && count.back() == ' ')
                count.pop_back();
        }
        std::string shown = "{" + group + "}";
        const KeyName* row = name.empty() ? nullptr : FindKeyName(name.c_str());
        if (name.empty()) {
            report(at, close + 1, Quoted(shown) + " names no key: Send sends nothing for it");
        } else if (name.size() > 1 && row == nullptr) {
            std::string near = NearestName(name, names);
            report(at, close + 1,
                   Quoted(shown) + " is not a key name: Send types only its first character " +
                       Quoted(name.substr(0, 1)) +
                       (near.empty() ? std::string() : "; did you mean {" + near + "}?"));
        } else if (row != nullptr && row->isAction && KeyAction(row->code) == KeyAction::Asc) {
            if (!count.empty() && count.find_first_not_of("0123456789") != std::string::npos) {
                report(at, close + 1,
                       Quoted(shown) +
                           ": {ASC} takes the character's code in digits ({ASC 65} "
                           "types A); Send sends other keys for " +
                           Quoted(count));
            }
        } else if (!count.empty()) {
            size_t digits = count[0] == '-' ? 1 : 0;
            while (digits < count.size() && count[digits] >= '0' && count[digits] <= '9')
                ++digits;
            if (digits < count.size() || count == "-") {
                report(at, close + 1,
                       Quoted(shown) + ": the count " + Quoted(count) +
                           " is not a number: Send sends " + name +
                           (DecimalValue(count.c_str()) > 1
                                ? " " + std::to_string(DecimalValue(count.c_str())) + " times"
                                : std::string(" once")) +
                           "; write the count in digits, {" + name + " 3}");
            }
        }
        if (row != nullptr && row->isAction) {
            std::string upper;
            for (char k : name)
                upper += char(k >= 'a' && k <= 'z' ? k - 32 : k);
            size_t down = upper.rfind("DOWN");
            if (down != std::string::npos && down + 4 == upper.size()) {
                std::string key = upper.substr(0, down);
                bool seen = false;
                for (const HeldKey& held : pressed_)
                    seen = seen || held.name == key;
                if (!seen)
                    pressed_.push_back(
                        {key, line_, ColumnOf(arg.from[at]), ColumnOf(arg.from[close + 1])});
            } else if (upper.size() > 2 && upper.compare(upper.size() - 2, 2, "UP") == 0) {
                released_.insert(upper.substr(0, upper.size() - 2));
            }
        }
        at = close;
    }
}

void Checker::CheckHeldKeys() {
    if (variableKeys_) return;
    for (const HeldKey& held : pressed_) {
        if (released_.count(held.name)) continue;
        std::string name = held.name == "CTRL"    ? "Ctrl"
                           : held.name == "ALT"   ? "Alt"
                           : held.name == "SHIFT" ? "Shift"
                                                  : held.name;
        Report(*held.line, held.column, held.endColumn, Severity::Warning,
               "{" + held.name + "DOWN} holds " + name +
                   " down and no Send of the script lets it " +
                   "go: every key after it is sent with " + name + " held; add {" + held.name +
                   "UP} where the keys should end");
    }
}

void Checker::CheckWord(int32_t id, const ParamSyntax& param, const TakenArgument& arg) {
    if (arg.value.empty() || HasMark(arg.value) || param.words == nullptr) return;
    if (IsOneOf(arg.value, param.words)) return;
    std::vector<std::string> words = WordsOf(param.words);
    std::string list;
    for (size_t i = 0; i < words.size(); ++i)
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    std::string near = arg.value.size() > 2 ? NearestName(arg.value, words) : std::string();
    Report(arg, Severity::Warning,
           Quoted(arg.value) + " is not a word " + SyntaxOf(id).displayName + " knows here (" +
               list + "): it " + (param.otherwise ? param.otherwise : "ignores it") +
               (near.empty() ? std::string() : "; did you mean " + near + "?"));
}

void Checker::CheckReply(const TakenArgument& arg) {
    if (HasMark(arg.value)) return;
    int code = 0;
    for (int reply = 1; reply < kMsgBoxReplyCount; ++reply) {
        if (EqualsNoCase(arg.value.c_str(), MsgBoxReplyWord(reply))) code = reply;
    }
    if (code == 0) {
        Report(arg, Severity::Warning,
               "IfMsgBox " + Quoted(arg.value) +
                   " never holds: the answers are OK, CANCEL, ABORT, RETRY, IGNORE, YES and NO");
        return;
    }
    if (lastBoxType_ == -1) {
        Report(arg, Severity::Warning,
               "no MsgBox comes before this IfMsgBox: it holds only after a box answered " +
                   std::string(MsgBoxReplyWord(code)));
        return;
    }
    if (lastBoxType_ < 0) return;
    std::vector<int> replies = RepliesOf(lastBoxType_);
    if (replies.empty() || std::find(replies.begin(), replies.end(), code) != replies.end()) return;
    std::string list;
    for (size_t i = 0; i < replies.size(); ++i)
        list += (i == 0                    ? ""
                 : i + 1 == replies.size() ? " or "
                                           : ", ") +
                std::string(MsgBoxReplyWord(replies[i]));
    Report(arg, Severity::Warning,
           "the MsgBox before this line (type " + std::to_string(lastBoxType_) + ") answers only " +
               list + ": IfMsgBox " + Quoted(arg.value) + " never holds after it");
}

// A variable whose name is one of the system's environment variables:
// every program the script starts gets the new value.
void Checker::CheckSetting(const ParamSyntax& param, const TakenArgument& arg) {
    if (HasMark(arg.value) || !IsSystemEnvironmentName(arg.value)) return;
    // Extending a value keeps it: "SetEnv, PATH, %PATH%;C:\\tools".
    std::string upper = Folded(arg.value);
    std::string reference = "%" + upper + "%";
    if (Folded(text_).find(reference) != std::string::npos) return;
    for (char& c : upper)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    Report(arg, Severity::Warning,
           "the " + std::string(param.name) + " " + Quoted(arg.value) +
               " is the environment variable " + upper +
               ": a script's variables are the environment of every program it starts (Run, "
               "RunWait), and those look up " +
               upper + " to find their files; choose another name" +
               (upper == "PATH" ? std::string(", or keep the old value with %PATH%") : ""));
}

// Whether the command sets the variable that `param` names: an output, or
// the variable of the Env arithmetic.
bool WritesVariable(int32_t id, const ParamSyntax& param) {
    if (param.kind == ParamKind::Output) return true;
    return param.name == SyntaxOf(id).params[0].name &&
           (id == Cmd::EnvAdd || id == Cmd::EnvSub || id == Cmd::EnvMult || id == Cmd::EnvDiv);
}

void Checker::CheckBuiltinAssignment(int32_t id, const TakenArgument& arg) {
    if (HasMark(arg.value)) return;
    for (const char* builtin : kBuiltinNames) {
        // The clipboard name is written as the clipboard.
        if (!EqualsNoCase(arg.value.c_str(), builtin) || EqualsNoCase(builtin, "CLIPBOARD")) {
            continue;
        }
        Report(arg, Severity::Warning,
               Quoted(arg.value) + " is a built-in variable: " + SyntaxOf(id).displayName +
                   " sets it, but reading " + builtin +
                   " always gives the built-in value (a value set by the script or a program "
                   "that started it is never seen); choose another name");
        return;
    }
}

// ControlSend posts its keys to the control: Ctrl, Alt and the Windows
// keys are no part of what is posted, so the keys they modify are left out.
void Checker::CheckPostedKeys(const TakenArgument& arg) {
    static const char* const kHeld[] = {"CTRLDOWN", "ALTDOWN", "LWINDOWN", "RWINDOWN"};
    const std::string& value = arg.value;
    for (size_t at = 0; at < value.size(); ++at) {
        std::string found;
        if (value[at] == '{') {
            size_t close = value.find('}', at + 1);
            if (close == std::string::npos) return;
            std::string name = value.substr(at + 1, close - at - 1);
            for (const char* held : kHeld) {
                if (EqualsNoCase(name.c_str(), held)) found = "{" + name + "}";
            }
            at = close;
        } else if (value[at] == '^' || value[at] == '!') {
            found = value.substr(at, 1);
        }
        if (found.empty()) continue;
        // At the key itself, not at the start of the keys.
        size_t begin = value[at] == '}' ? at + 1 - found.size() : at;
        Report(arg.from[begin], arg.from[std::min(begin + found.size(), value.size())],
               Severity::Warning,
               Quoted(found) +
                   " cannot be posted to a control: ControlSend leaves out the keys it "
                   "modifies; activate the window (WinActivate) and use Send for them");
        return;
    }
}

// A title that begins with a window form: read as one only after
// SetTitleForms, On.
void Checker::CheckTitleForms(const TakenArgument& arg) {
    const std::string& value = arg.value;
    size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    const char* word = value.c_str() + first;
    bool formLike = StartsWithNoCase(word, "class:") || StartsWithNoCase(word, "program:") ||
                    StartsWithNoCase(word, "id:") || StartsWithNoCase(word, "title:");
    if (!formLike) return;
    if (!titleForms_) {
        Report(arg, Severity::Warning,
               Quoted(value) +
                   " reads as a plain title: the window forms (class:, program:, id:) are read "
                   "only after SetTitleForms, On");
    } else if (!ParseWindowForms(value.c_str()).valid) {
        // The line runs: the command finds no window, as for any other title.
        Report(arg, Severity::Warning,
               Quoted(value) +
                   " finds no window: each of class:NAME, program:FILE and id:NUMBER needs its "
                   "value, id a decimal number, each at most once");
    }
}

void Checker::CheckValue(int32_t id, const ParamSyntax& param, const TakenArgument& arg) {
    const std::string& value = arg.value;
    const bool known = !HasMark(value);
    if (param.kind != ParamKind::Command && param.kind != ParamKind::Label &&
        param.kind != ParamKind::Variable && param.kind != ParamKind::Output)
        CheckEscapes(param, arg);
    CheckComment(param, arg);
    switch (param.kind) {
        case ParamKind::Number: {
            // WinMove keeps the current width or height for "default".
            bool keepsSize = id == Cmd::WinMove && EqualsNoCase(value.c_str(), "default") &&
                             param.name != SyntaxOf(id).params[2].name &&
                             param.name != SyntaxOf(id).params[3].name;
            if (known && !value.empty() && !keepsSize) CheckNumber(id, param, arg);
            break;
        }
        case ParamKind::MsgBoxType:
            lastBoxType_ = known ? DecimalValue(value.c_str()) : -2;
            if (!known || value.empty()) break;
            CheckNumber(id, param, arg);
            if ((DecimalValue(value.c_str()) & 0xF) > 5) {
                Report(arg, Severity::Warning,
                       "MsgBox type " + value +
                           " asks for buttons that have no answer word: the known button sets "
                           "are 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 "
                           "Yes/No, 5 Retry/Cancel; IfMsgBox never holds after the others");
            }
            break;
        case ParamKind::Answer: CheckReply(arg); break;
        case ParamKind::RootKey:
            if (known && !IsRootKeyName(value.c_str())) {
                Report(arg, Severity::Warning,
                       Quoted(value) +
                           " is not a root key name (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, "
                           "HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_USERS): " +
                           SyntaxOf(id).displayName + " reaches HKEY_LOCAL_MACHINE instead");
            }
            break;
        case ParamKind::Path:
            if (id == Cmd::FileInstall && param.name == SyntaxOf(id).params[0].name) {
                if (!known) {
                    Report(arg, Severity::Warning,
                           "the FileInstall source name holds a variable reference, so the "
                           "compiler cannot know which file to store; add it with --add "
                           "NAME=PATH");
                } else if (options_.checkFileInstallSources && !value.empty() &&
                           std::find(options_.addedNames.begin(), options_.addedNames.end(),
                                     value) == options_.addedNames.end()) {
                    std::string source = SourcePathFor(options_.scriptDirectory, value);
                    std::string reason;
                    if (!CanReadBoundedFile(source, kMaxEntryBytes, reason)) {
                        Report(arg, Severity::Error,
                               "the FileInstall source " + Quoted(value) +
                                   " cannot be read: " + source + ": " + reason +
                                   "; put the file there, or give it with --add " +
                                   Quoted(value + "=PATH"));
                    }
                }
            }
            break;
        case ParamKind::Keys:
            CheckKeys(arg, id == Cmd::ControlSend);
            if (known && id == Cmd::ControlSend) CheckPostedKeys(arg);
            break;
        case ParamKind::Word: CheckWord(id, param, arg); break;
        case ParamKind::Title:
            if (known) CheckTitleForms(arg);
            break;
        case ParamKind::Control:
            // The line runs, with ERRORLEVEL 1: a warning, not an error box.
            if (known && ParseControlName(value.c_str()).form == ControlForm::Invalid) {
                Report(arg, Severity::Warning,
                       Quoted(value) +
                           " names no control: write its class and number (Edit1), its id "
                           "(#1002) or its class and exact text (Button:OK); " +
                           SyntaxOf(id).displayName + " would give ERRORLEVEL 1");
            }
            break;
        case ParamKind::Output:
        case ParamKind::Variable:
            // "%count%" where the bare name count is meant.
            if (value.size() == 1 && value[0] == kVariableMark) {
                int32_t at = arg.start;
                std::string written =
                    text_.substr(size_t(origin_[size_t(at)]),
                                 size_t(origin_[size_t(at) + 1] - origin_[size_t(at)]));
                std::string name = written.substr(1, written.size() - 2);
                Report(arg, Severity::Warning,
                       Quoted(written) + " names the " + param.name + " by the value of " + name +
                           ": write the bare name " + name);
            }
            if (param.kind == ParamKind::Output) CheckSetting(param, arg);
            if (WritesVariable(id, param)) CheckBuiltinAssignment(id, arg);
            break;
        case ParamKind::TimeStamp: {
            if (!known || value.empty()) break;
            bool digits = value.find_first_not_of("0123456789") == std::string::npos;
            if (!digits || value.size() < 4 || value.size() > 14 || value.size() % 2 != 0) {
                Report(arg, Severity::Warning,
                       Quoted(value) +
                           " is not a time YYYYMMDDHHMMSS (the later parts may be left out in "
                           "pairs): " +
                           SyntaxOf(id).displayName + " changes nothing and sets ERRORLEVEL 1");
                break;
            }
            // As the runtime reads it: month and day 1, the time 0 when left out.
            int parts[6] = {DecimalValue(value.substr(0, 4).c_str()), 1, 1, 0, 0, 0};
            for (size_t at = 4, part = 1; at < value.size(); at += 2, ++part)
                parts[part] = DecimalValue(value.substr(at, 2).c_str());
            if (!IsFileStampDate(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5])) {
                Report(arg, Severity::Warning,
                       Quoted(value) +
                           " is no date a file can have (a year from 1601, a month 01 to 12, a "
                           "day its month has, a time up to 235959): " +
                           SyntaxOf(id).displayName + " changes nothing and sets ERRORLEVEL 1");
            }
            break;
        }
        case ParamKind::OnOff:
            if (known && !EqualsNoCase(value.c_str(), "On") &&
                !EqualsNoCase(value.c_str(), "Off")) {
                Report(arg, Severity::Warning,
                       Quoted(value) + " counts as Off: only On turns " + SyntaxOf(id).displayName +
                           " on");
            }
            break;
        default: break;
    }
}

Flow Checker::CheckCommand(int32_t pos, int depth) {
    Flow flow;
    const int32_t wordStart = FirstNonBlank(pos);
    TakenArgument wordArg;
    TakeArgument(',', marked_, pos, wordArg);
    const std::string& word = wordArg.value;
    const int32_t wordEnd = wordArg.end;
    if (HasMark(word)) {
        unknownJumps_ = true;  // the command itself comes from a variable
        return flow;
    }
    const int32_t id = FindCommand(word.c_str());
    if (id < 0 && word == "{" && depth > 0 && opensBlock_) return flow;  // the block's start
    auto stop = [&]() {
        flow.kind = depth > 0 ? Flow::Next : Flow::Stop;
        return flow;
    };
    if (id < 0) {
        if (!word.empty() && word.back() == ':') return flow;  // a label line
        std::string message = "unknown command " + Quoted(word);
        std::string hint;
        if (word.empty()) {
            message = "no command word before the comma";
        } else {
            static const std::vector<std::string> names = CommandNames();
            size_t blank = word.find_first_of(" \t");
            std::string first = word.substr(0, blank);
            if (blank != std::string::npos && FindCommand(first.c_str()) >= 0) {
                std::string rest = word.substr(word.find_first_not_of(" \t", blank));
                hint = "; missing comma? write " +
                       Quoted(SyntaxOf(FindCommand(first.c_str())).displayName + std::string(", ") +
                              rest);
            } else if (word.find(':') != std::string::npos) {
                hint = "; a label stands alone on its line";
            } else {
                std::string near = NearestName(word, names);
                if (!near.empty()) hint = "; did you mean " + Quoted(near) + "?";
            }
        }
        Fault(wordStart, wordEnd, depth, message, kUnknownCommand, hint);
        return stop();
    }
    command_ = id;
    const CommandSyntax& syntax = SyntaxOf(id);
    const int minimum = kCommandTable[id].minParams;
    const std::string command = syntax.displayName;
    if (minimum == 1) {
        int32_t copy = pos;
        std::string rest;
        Take(kRestOfLine, marked_, rest, copy);
        if (rest.empty()) {
            Fault(wordStart, wordEnd, depth, command + " needs its " + syntax.params[0].name,
                  kWrongCount);
            // A Repeat that cannot start is still the EndRepeat's partner:
            // one message is enough.
            if (id == Cmd::Repeat) brokenRepeat_ = true;
            return stop();
        }
    } else if (minimum >= 2) {
        int32_t copy = pos;
        int commas = 0;
        std::string ignored;
        while (commas < minimum - 1 && !Take(',', marked_, ignored, copy))
            ++commas;
        if (commas < minimum - 1) {
            std::string missing;
            for (int i = commas + 1; i < minimum; ++i)
                missing += std::string(missing.empty() ? "" : ", ") + syntax.params[i].name;
            std::string names;
            for (int i = 0; i < minimum; ++i)
                names += std::string(names.empty() ? "" : ", ") + syntax.params[i].name;
            std::string hint;
            if (IsIfCommand(id) && !marked_.empty() && marked_.back() == '{')
                hint =
                    "; missing comma? an If-command opens a block when its command, after "
                    "the condition's last comma, is \"{\"";
            else if (marked_.find("\\,", size_t(pos)) != std::string::npos)
                hint =
                    "; \"\\,\" is an escaped comma, part of a parameter: write \"\\\\,\" for a "
                    "backslash followed by the comma";
            // "IfWinNotExist, Calc, Exit": the text took the command word.
            int32_t at = pos;
            std::string taken;
            for (int i = 0; i <= commas && i < syntax.count; ++i) {
                bool ended = Take(',', marked_, taken, at);
                if (syntax.params[i].kind == ParamKind::WindowText && !HasMark(taken) &&
                    FindCommand(taken.c_str()) >= 0)
                    hint = "; " + Quoted(taken) +
                           " is a command word, not a window text: is the comma of an empty "
                           "text missing?";
                if (ended) break;
            }
            Fault(wordStart, wordEnd, depth,
                  command + " needs " + std::to_string(minimum) + " parameters (" + names +
                      "); missing: " + missing,
                  kWrongCount, hint);
            return stop();
        }
    }

    TakenArgument arg;
    std::string title;  // the title and text parameters of an If-window command
    std::string windowText;
    for (int i = 0; i < syntax.count; ++i) {
        const ParamSyntax& param = syntax.params[i];
        if (param.kind == ParamKind::Command) {
            // "IfWinExist, Untitled - Notepad, Goto, Found": the text
            // parameter took the command word.
            if (!windowText.empty() && !HasMark(windowText) &&
                FindCommand(windowText.c_str()) >= 0) {
                int32_t copy = pos;
                std::string rest;
                Take(kRestOfLine, marked_, rest, copy);
                Report(arg, Severity::Warning,
                       "the window text is " + Quoted(windowText) +
                           ", a command word, so the command this line runs starts after it; "
                           "is the comma of an empty text missing? write " +
                           Quoted(command + ", " + title + ", , " + windowText + ", " + rest));
                flow.conditional = true;
                unknownJumps_ = true;
                return flow;
            }
            flow = CheckCommand(pos, depth + 1);
            flow.conditional = true;
            return flow;
        }
        const bool last = i == syntax.count - 1;
        bool ended = TakeArgument(last ? kRestOfLine : ',', marked_, pos, arg);
        if (param.kind == ParamKind::Title) title = arg.value;
        if (param.kind == ParamKind::WindowText) windowText = arg.value;
        if (param.kind == ParamKind::Label) {
            const std::string& value = arg.value;
            if (HasMark(value)) {
                unknownJumps_ = true;
            } else {
                flow.target = FindLabel(value);
                if (flow.target == 0) {
                    std::string hint;
                    if (adlibLabels_.count(Folded(value)) > 0) {
                        hint = "; labels in the [ADLIB] section cannot be reached";
                    } else {
                        std::string near = LabelHint(value);
                        if (!near.empty()) hint = "; did you mean " + Quoted(near) + "?";
                    }
                    // A literal label that no line defines can only fail:
                    // inside an If-command too, whenever the condition holds.
                    std::string what = "no line defines the label " + Quoted(value);
                    if (depth > 0) {
                        Report(arg, Severity::Error,
                               what + ": when the condition holds, the program stops here with " +
                                   kNoLabel + hint);
                    } else {
                        Report(arg, Severity::Error,
                               what + ": the program stops here with " + kNoLabel + hint);
                        flow.kind = Flow::Stop;
                    }
                }
            }
        } else {
            CheckValue(id, param, arg);
        }
        if (ended && !last) break;
    }
    if (flow.kind == Flow::Stop) return flow;
    switch (id) {
        case Cmd::Goto: flow.kind = Flow::Goto; break;
        case Cmd::Gosub: flow.kind = Flow::Gosub; break;
        case Cmd::Return: flow.kind = Flow::Return; break;
        case Cmd::Repeat: flow.kind = Flow::Repeat; break;
        case Cmd::EndRepeat: flow.kind = Flow::EndRepeat; break;
        case Cmd::Exit:
        case Cmd::Shutdown: flow.kind = Flow::Stop; break;
        default: break;
    }
    return flow;
}

void Checker::CheckLine(size_t index) {
    line_ = &result_.lines[index];
    text_.assign(TextOf(*line_));
    size_t unclosed = 0;
    if (!MarkVariables(text_, marked_, &origin_, &unclosed)) {
        Report(*line_, line_->column + int(unclosed), line_->column + int(unclosed) + 1,
               Severity::Error,
               std::string("a \"%\" without its closing \"%\": the program stops here with ") +
                   kBadVariables + "; write \\% for a percent sign");
        info_[index].flow.kind = Flow::Stop;
        return;
    }
    int32_t pos = 0;
    if (line_->adlib) {
        std::string ignored;
        // The adlib line's own title finds its window as a window command's does.
        TakenArgument title;
        bool noTitle = TakeArgument(',', marked_, pos, title);
        bool noText = noTitle || Take(',', marked_, ignored, pos);
        if (noText) {
            Report(0, int32_t(marked_.size()), Severity::Error,
                   std::string("an [ADLIB] line is \"title, text, command\"; this one has ") +
                       (noTitle ? "no comma" : "one comma only") + ": the program stops with " +
                       kWrongCount);
            return;
        }
        if (!HasMark(title.value)) CheckTitleForms(title);
        int32_t written = 0;
        std::string skipped;
        Take(',', text_, skipped, written);
        Take(',', text_, skipped, written);
        if (CommandOpensBlock(text_.c_str(), written)) {
            Report(*line_, line_->column + int(text_.size()) - 1, Severity::Warning,
                   "an [ADLIB] line is one line and cannot open a block: when its condition "
                   "holds, the program stops here with " +
                       std::string(kUnknownCommand) +
                       "; put the lines in a subroutine and Gosub to it from the [ADLIB] line");
        }
        // Said once: the "{" is not reported again as an unknown command.
        opensBlock_ = CommandOpensBlock(text_.c_str(), written);
    }
    if (!line_->adlib && text_ == "{") return;  // a block start of its own: CheckBlocks
    const BlockLine& block = info_[index].block;
    if (!line_->adlib) opensBlock_ = block.kind == BlockKind::Open || block.branchIf;
    if (!line_->adlib && block.kind != BlockKind::Plain && block.kind != BlockKind::Open) {
        // A "}" or Else line: only an Else's If-command is a command to check.
        if (block.branchIf) {
            info_[index].flow = CheckCommand(int32_t(block.branchAt), 0);
            info_[index].flow.conditional = true;
        }
        return;
    }
    info_[index].flow = CheckCommand(pos, 0);
    if (line_->adlib) {
        const Flow& flow = info_[index].flow;
        if ((flow.kind == Flow::Goto || flow.kind == Flow::Gosub) && flow.target > 0)
            adlibTargets_.push_back(flow.target);
        info_[index].flow = Flow();
    }
}

// Reads the main lines into the block map and pairs them as the loader
// does; each problem is an error, since the program refuses the script.
void Checker::CheckBlocks() {
    std::vector<BlockLine> blocks(main_.size());
    std::vector<BlockProblem> problems;
    for (size_t at = 0; at < main_.size(); ++at) {
        int32_t offset = 0;
        const std::string text(TextOf(result_.lines[main_[at]]));
        BlockError error = ReadBlockLine(text.c_str(), blocks[at], &offset);
        if (error != BlockError::None) problems.push_back({error, int32_t(at + 1), offset});
    }
    // Room for a few problems first, not one for every line: pairing again
    // with room for all gives the same problems (it writes each line's
    // skip before it reads it, and with problems stops there).
    const int32_t count = int32_t(blocks.size());
    std::vector<BlockProblem> pairing(16);
    int32_t found = PairBlocks(blocks.data(), count, pairing.data(), int32_t(pairing.size()));
    if (size_t(found) > pairing.size()) {
        pairing.resize(size_t(found));
        PairBlocks(blocks.data(), count, pairing.data(), found);
    }
    problems.insert(problems.end(), pairing.begin(), pairing.begin() + found);
    for (size_t at = 0; at < main_.size(); ++at) {
        // Unpaired, the targets mean nothing: the lines keep their kinds only.
        if (!problems.empty()) blocks[at].skip = blocks[at].exit = 0;
        info_[main_[at]].block = blocks[at];
    }

    for (const BlockProblem& problem : problems) {
        const StoredLine& stored = result_.lines[main_[size_t(problem.index) - 1]];
        const std::string_view text = TextOf(stored);
        int32_t offset = problem.offset;
        std::string what;
        const char* box = kBlockCloseUnpaired;
        switch (problem.error) {
            case BlockError::UnpairedClose:
                what =
                    "\"}\" closes no block; an If-command opens one when its command is "
                    "\"{\" (IfEqual, x, 1, {)";
                break;
            case BlockError::UnpairedOpen:
                offset = int32_t(text.size()) - 1;
                what = "this block has no \"}\" to close it";
                box = kBlockOpenUnpaired;
                break;
            case BlockError::ElseWithoutIf:
                if (text[0] == '}') offset = int32_t(text.find_first_not_of(" \t", 1));
                what =
                    "this Else follows no \"}\" of an If-command's block (an If-command has "
                    "one Else, right after the \"}\" of its block)";
                box = kElseWithoutIf;
                break;
            case BlockError::BadElse: {
                what =
                    "Else must be followed by \"{\" or by an If-command whose command is "
                    "\"{\"";
                // "} Else If, ..." or "Else if x = 1 {": the If-command is named in full.
                size_t word = text.find_first_not_of(" \t", size_t(offset) + 4);
                if (word != std::string::npos && text.size() >= word + 3 &&
                    Lower(text[word]) == 'i' && Lower(text[word + 1]) == 'f' &&
                    (text[word + 2] == ' ' || text[word + 2] == ',')) {
                    what += " (an If-command by its name: } Else IfEqual, x, 2, {)";
                }
                box = kBadElse;
                break;
            }
            case BlockError::TextAfterClose:
                what = "only Else may follow \"}\" on its line";
                box = kTextAfterBlockEnd;
                break;
            case BlockError::LoneOpen:
                what = "a block opens only at the end of an If-command's line (IfEqual, x, 1, {)";
                box = kBlockWithoutIf;
                break;
            case BlockError::None: continue;
        }
        Report(stored, stored.column + offset, Severity::Error,
               what + ": the program refuses the script at its start with " + box);
    }
}

void Checker::CheckLabels() {
    std::unordered_map<std::string, int> first;  // folded label line -> editor line
    for (uint32_t index : main_) {
        const StoredLine& line = result_.lines[index];
        if (TextOf(line).back() != ':') continue;
        const std::string text(TextOf(line));
        std::string word;
        int32_t pos = 0;
        Take(',', text, word, pos);
        if (word != text || FindCommand(word.c_str()) >= 0) continue;
        auto placed = first.insert({Folded(text), line.editorLine});
        if (!placed.second) {
            Report(line, line.column, line.column + int(text.size()), Severity::Warning,
                   "the label " + Quoted(text.substr(0, text.size() - 1)) +
                       " is defined again: Goto and Gosub go to the first, at line " +
                       std::to_string(placed.first->second));
        }
    }
}

// Follows the main lines from `start` (a main-list index from 1) along
// every way the script may take, counting open Repeats. `visit` sees each
// line reached with the open count and returns false to end that way.
// Returns false when a way met a jump whose target is unknown.
// Which lines a walk has reached with which count of open Repeats (0 to
// 63): a bit each, so that a walk over millions of lines takes 8 bytes a
// line. After a walk, the lines it touched are cleared one by one, or all
// at once when it touched many.
struct WalkMarks {
    static constexpr int kMaxOpen = 63;
    static constexpr size_t kMaxTouched = 4096;
    std::vector<uint64_t> bits;  // by main-list index, from 1
    std::vector<int> touched;
    bool many = false;  // more lines touched than `touched` holds

    // False when the pair was seen before.
    bool Mark(int at, int open) {
        if (bits.size() <= size_t(at)) bits.resize(size_t(at) + 1, 0);
        uint64_t bit = uint64_t(1) << open;
        if (bits[size_t(at)] & bit) return false;
        if (bits[size_t(at)] == 0 && !many) {
            many = touched.size() == kMaxTouched;
            if (!many) touched.push_back(at);
        }
        bits[size_t(at)] |= bit;
        return true;
    }
    void Clear() {
        if (many) {
            std::fill(bits.begin(), bits.end(), 0);
        } else {
            for (int at : touched)
                bits[size_t(at)] = 0;
        }
        touched.clear();
        many = false;
    }
};

template <typename Visit>
bool Walk(const std::vector<LineInfo>& info, const std::vector<uint32_t>& main, int start,
          int depth, WalkMarks& seen, Visit visit) {
    constexpr int kMaxDepth = WalkMarks::kMaxOpen;
    std::vector<std::pair<int, int>> todo = {{start, depth}};
    bool complete = true;
    while (!todo.empty()) {
        auto [at, open] = todo.back();
        todo.pop_back();
        if (at < 1 || at > int(main.size()) || open > kMaxDepth || !seen.Mark(at, open)) continue;
        if (!visit(at, open)) continue;
        const Flow& flow = info[main[at - 1]].flow;
        const BlockLine& block = info[main[at - 1]].block;
        // A failed condition skips its block; an ended branch skips the Else.
        if (block.skip != 0) todo.push_back({block.skip < 0 ? -block.skip : block.skip, open});
        if (block.exit != 0) todo.push_back({block.exit, open});
        if (flow.conditional) todo.push_back({at + 1, open});
        switch (flow.kind) {
            case Flow::Next:
            case Flow::Gosub: todo.push_back({at + 1, open}); break;
            case Flow::Stop:
            case Flow::Return: break;
            case Flow::Goto:
                if (flow.target > 0)
                    todo.push_back({flow.target, open});
                else
                    complete = false;
                break;
            case Flow::Repeat: todo.push_back({at + 1, open + 1}); break;
            case Flow::EndRepeat:
                if (open > 0) todo.push_back({at + 1, open - 1});
                break;
        }
    }
    seen.Clear();
    return complete;
}

void Checker::CheckFlow() {
    std::vector<LineInfo>& info = info_;
    auto lineAt = [&](int at) -> const StoredLine& { return result_.lines[main_[at - 1]]; };
    auto flowAt = [&](int at) -> const Flow& { return info[main_[at - 1]].flow; };
    const int count = int(main_.size());
    bool anyRepeat = false;
    for (size_t index = 0; index < info.size(); ++index) {
        const Flow& flow = info[index].flow;
        if (flow.kind == Flow::Gosub && flow.target > 0) gosubTargets_.push_back(flow.target);
        if (flow.kind == Flow::Repeat) anyRepeat = true;
    }
    anyRepeat = anyRepeat || unknownJumps_ || brokenRepeat_;

    // Returns and EndRepeats met from the first line, where no Gosub has
    // run and no Repeat is open.
    std::unordered_set<int> warned;
    WalkMarks marks;
    // A bit set for every main line at once: one grown while the walks go
    // holds up to twice its lines, and three times while it moves.
    marks.bits.assign(size_t(count) + 1, 0);
    Walk(info, main_, 1, 0, marks, [&](int at, int open) {
        const Flow& flow = flowAt(at);
        if (flow.kind == Flow::Return && warned.insert(at).second) {
            Report(lineAt(at), lineAt(at).column, WordEndColumn(lineAt(at)), Severity::Warning,
                   std::string("the script reaches this Return from its start, without a Gosub: "
                               "the program stops here with ") +
                       kUnderflow + "; is an Exit missing before the subroutine?");
        }
        if (flow.kind == Flow::EndRepeat && open == 0 && anyRepeat && warned.insert(at).second) {
            Report(lineAt(at), lineAt(at).column, WordEndColumn(lineAt(at)), Severity::Warning,
                   std::string("the script can reach this EndRepeat with no Repeat open: the "
                               "program stops here with ") +
                       kUnderflow);
        }
        return true;
    });
    // Returns that no subroutine reaches.
    std::unordered_set<int> reached;
    bool complete = !unknownJumps_;
    for (const std::vector<int>* targets : {&gosubTargets_, &adlibTargets_}) {
        for (int target : *targets) {
            complete = Walk(info, main_, target, 0, marks,
                            [&](int at, int) {
                                reached.insert(at);
                                return true;
                            }) &&
                       complete;
        }
    }
    for (int at = 1; at <= count; ++at) {
        const Flow& flow = flowAt(at);
        if (warned.count(at)) continue;
        if (flow.kind == Flow::Return && complete && !reached.count(at)) {
            Report(lineAt(at), lineAt(at).column, WordEndColumn(lineAt(at)), Severity::Warning,
                   std::string("no Gosub reaches this Return: when it runs, the program stops "
                               "with ") +
                       kUnderflow);
        }
        if (flow.kind == Flow::EndRepeat && !anyRepeat) {
            Report(lineAt(at), lineAt(at).column, WordEndColumn(lineAt(at)), Severity::Warning,
                   std::string("the script has no Repeat for this EndRepeat: when it runs, the "
                               "program stops with ") +
                       kUnderflow);
        }
        if (flow.kind == Flow::Repeat) {
            bool closed = false;
            bool known = Walk(info, main_, at + 1, 1, marks, [&](int next, int open) {
                if (flowAt(next).kind == Flow::EndRepeat && open == 1) {
                    closed = true;
                    return false;
                }
                return !closed;
            });
            if (!closed && known) {
                Report(lineAt(at), lineAt(at).column, WordEndColumn(lineAt(at)), Severity::Warning,
                       "no EndRepeat follows this Repeat: its lines run once and never repeat");
            }
        }
    }
}

void Checker::Run(const std::string& text) {
    // Room for every line at once: a vector that grows while it is filled
    // holds up to three times its lines.
    result_.lines.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    FileLines(text);
    info_.assign(result_.lines.size(), LineInfo());
    main_.reserve(result_.lines.size());
    for (size_t i = 0; i < result_.lines.size(); ++i)
        (result_.lines[i].adlib ? adlib_ : main_).push_back(uint32_t(i));
    IndexLabels();
    CheckLabels();
    CheckBlocks();
    // The window forms are read once a line turns them on, wherever it
    // stands: also as an If-command's command, or by a variable's value.
    static char word[kScratchSize];
    for (const StoredLine& line : result_.lines) {
        std::string text(TextOf(line));
        int32_t pos = 0;
        // The runtime runs at most 64 If-commands in a row on one line.
        for (int depth = 0; depth <= 64; ++depth) {
            ArgSplitter(',', text.c_str(), word, sizeof word, pos);
            const int32_t id = FindCommand(word);
            if (id < 0) break;
            const CommandSyntax& syntax = SyntaxOf(id);
            if (id == Cmd::SetTitleForms) {
                ArgSplitter(kRestOfLine, text.c_str(), word, sizeof word, pos);
                titleForms_ = titleForms_ || IsOn(word) || strchr(word, '%') != nullptr;
                break;
            }
            if (syntax.count == 0 || syntax.params[syntax.count - 1].kind != ParamKind::Command)
                break;
            for (int i = 0; i < syntax.count - 1; ++i)  // the condition's parameters
                ArgSplitter(',', text.c_str(), word, sizeof word, pos);
        }
    }
    for (size_t i = 0; i < result_.lines.size(); ++i)
        CheckLine(i);
    CheckFlow();
    CheckHeldKeys();
}

// A file that is a program, an image or UTF-16 or UTF-32 text, not a script.
std::string NotTextReason(const std::string& bytes) {
    if (bytes.compare(0, 2, "MZ") == 0) return "a Windows program";
    std::string wide = WideTextName(bytes);
    if (!wide.empty()) return wide + "; save it as UTF-8 or ANSI";
    size_t sample = std::min<size_t>(bytes.size(), 8192);
    size_t control = 0;
    for (size_t i = 0; i < sample; ++i) {
        uint8_t c = uint8_t(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') ++control;
    }
    if (control * 20 > sample) return "not text (binary data)";
    return std::string();
}

}  // namespace

bool CheckResult::HasErrors() const {
    for (const Diagnostic& d : diagnostics) {
        if (d.severity == Severity::Error) return true;
    }
    return false;
}

CheckResult CheckScript(std::string bytes, const CheckOptions& options) {
    CheckResult result;
    std::string reason = NotTextReason(bytes);
    if (!reason.empty()) {
        result.diagnostics.push_back(
            {1, 1, Severity::Error, "the file is " + reason + ", not a script"});
        result.stored = bytes;
        result.refused = !WideTextName(bytes).empty();
        return result;
    }
    // Plain ASCII has nothing to convert: it is stored as it came. Other
    // text is converted where it lies. Either way a large script is held
    // once.
    EncodedScript encoded;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; }))
        encoded.text.swap(bytes);
    else
        encoded = EncodeScript(std::move(bytes), options.encoding);
    std::string().swap(bytes);
    result.converted = encoded.converted;
    result.bomDropped = encoded.bomDropped;
    if (encoded.bomDropped) {
        result.diagnostics.push_back(
            {1, 1, Severity::Note,
             "the UTF-8 byte-order mark is dropped (the program would read it as part of "
             "line 1)"});
    }
    if (encoded.converted) {
        std::string page = "code page " + options.encoding;
        if (options.encoding == "1252") page = "Windows-1252";
        result.diagnostics.push_back(
            {1, 1, Severity::Note,
             "the UTF-8 text is stored in " + page + ", as the program reads it"});
        result.unfitCharacters = encoded.Refused();
        result.refused = result.unfitCharacters;
        for (const UnfitCharacter& unfit : encoded.unfit) {
            char code[16];
            snprintf(code, sizeof code, "U+%04X", unsigned(unfit.codePoint));
            if (unfit.inComment) {
                result.diagnostics.push_back(
                    {unfit.line, unfit.column, Severity::Note,
                     std::string("the character ") + code + " of this comment has no place in " +
                         page + ": it is stored as '?' (the program never reads comments)"});
                continue;
            }
            result.diagnostics.push_back(
                {unfit.line, unfit.column, Severity::Error,
                 std::string("the character ") + code + " has no place in " + page +
                     ": choose another with --encoding CODEPAGE, or keep the bytes with "
                     "--encoding raw"});
        }
    }
    if (encoded.kind == ScriptText::Utf8 && options.encoding == kRawEncoding) {
        result.diagnostics.push_back(
            {1, 1, Severity::Note,
             "--encoding raw stores the UTF-8 bytes as they are: the program reads each "
             "character beyond ASCII as two to four characters of its code page"});
    }
    for (const ShiftedCharacter& shifted : encoded.shifted) {
        static const char* const kReadings[] = {
            "a backslash: the runtime reads it with the next character as an escape",
            "a comma: the runtime reads it as the end of an argument",
            "a percent sign: the runtime reads it as the start or end of a variable reference"};
        int reading = shifted.secondByte == '\\' ? 0 : shifted.secondByte == ',' ? 1 : 2;
        char code[16];
        snprintf(code, sizeof code, "U+%04X", unsigned(shifted.codePoint));
        std::string what = shifted.codePoint != 0 ? std::string("the character ") + code
                                                  : std::string("this double-byte character");
        result.diagnostics.push_back({shifted.line, shifted.column, Severity::Warning,
                                      what + " takes two bytes in code page " + options.encoding +
                                          " and its second is " + kReadings[reading] +
                                          "; the line does not mean what it shows (write the "
                                          "character another way, or choose another code page)"});
    }
    result.stored = std::move(encoded.text);
    if (!options.findMistakes) return result;
    Checker checker(options, result);
    checker.Run(result.stored);
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return result;
}

std::string FormatDiagnostics(const std::string& file, const std::vector<Diagnostic>& diagnostics) {
    // Indexed by the value of Severity, so the words must stand in the order of that enum. A line
    // comes out as file:line:column: word: message.
    static const char* const kWords[] = {"note", "warning", "error"};
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        out += file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
               kWords[int(d.severity)] + ": " + d.message + "\n";
    }
    return out;
}

}  // namespace parvelc
