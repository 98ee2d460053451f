// The checker. Every line is cut, trimmed and numbered as the runtime's
// loader does; its variable references are replaced by a mark that stands
// for any value (values arrive escaped, so they never split arguments),
// and the line is then taken apart with the runtime's ArgSplitter and
// command table. A finding is an error only where the runtime's outcome
// cannot depend on a variable and the line stops the script whenever it
// runs; everything else is a warning.
#include "tools/parvelc/script_check.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "lang/control_names.h"
#include "lang/key_names.h"
#include "lang/registry_roots.h"
#include "lang/reply_words.h"
#include "lang/text.h"
#include "tools/parvelc/command_syntax.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/script_scan.h"
#include "tools/parvelc/text_encoding.h"

namespace parvelc {
namespace {

// The runtime's script store cuts lines at its longest text.
constexpr size_t kMaxLine = size_t(kMaxText);
// The most labels among which a missing label's likely meaning is sought.
constexpr size_t kMaxLabelsForHints = 10000;

const char kUnknownCommand[] = "\"Unknown command.\"";
const char kWrongCount[] = "\"The number of parameters is incorrect.\"";
const char kBadVariables[] = "\"Unable to expand the variables in this line. (Badly formatted).\"";
const char kNoLabel[] = "\"Unable to find requested label.\"";
const char kUnderflow[] =
    "\"Stack underflow error (Return with no matching Gosub, or, EndRepeat with no matching "
    "Repeat).\"";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool HasMark(const std::string& text) { return text.find(kVariableMark) != std::string::npos; }

// The edit distance of `a` and `b` (case folded) when it is below `bound`;
// `bound` or more when it is not. A row whose every cell has reached the
// bound ends the count.
size_t EditDistance(const std::string& a, const std::string& b, size_t bound) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t least = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({change, row[j - 1] + 1, above + 1});
            diagonal = above;
            least = std::min(least, row[j]);
        }
        if (least >= bound) return bound;
    }
    return row[b.size()];
}

// The nearest of `names` to `word` (the first of the nearest), or "" when
// none is near enough to be a misspelling of it.
std::string Nearest(const std::string& word, const std::vector<std::string>& names) {
    std::string best;
    size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
    for (const std::string& name : names) {
        // The distance is at least the difference of the lengths.
        size_t gap =
            name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
        if (gap >= bestDistance) continue;
        size_t distance = EditDistance(word, name, bestDistance);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (int32_t id = 0; id < kCommandCount; ++id)
        names.push_back(SyntaxOf(id).displayName);
    return names;
}

std::vector<std::string> KeyNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < kKeyNameCount; ++i)
        names.push_back(KeyNameAt(i));
    return names;
}

// Takes an argument with the runtime's splitter; true when no comma followed.
bool Take(char delimiter, const std::string& line, std::string& out, int32_t& pos) {
    std::vector<char> buffer(line.size() + 1);
    bool notFound = ArgSplitter(delimiter, line.c_str(), buffer.data(), buffer.size(), pos);
    out = buffer.data();
    return notFound;
}

// What a line does to the order in which lines run.
struct Flow {
    enum Kind { Next, Stop, Goto, Gosub, Return, Repeat, EndRepeat } kind = Next;
    bool conditional = false;
    int target = 0;  // the main-list index of a known label; 0 unknown or missing
};

struct LineInfo {
    Flow flow;
    bool isLabel = false;
};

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
    void CheckValue(int32_t id, const ParamSyntax& param, const std::string& value, int32_t start,
                    int32_t end);
    void CheckNumber(int32_t id, const ParamSyntax& param, const std::string& value, int32_t start);
    void CheckPathEscapes(const ParamSyntax& param, int32_t start, int32_t end);
    void CheckKeys(const std::string& value, int32_t start);
    void CheckPostedKeys(const std::string& value, int32_t start);
    void CheckLabels();
    void CheckFlow();

    int32_t FirstNonBlank(int32_t pos) const {
        while (pos < int32_t(marked_.size()) && (marked_[pos] == ' ' || marked_[pos] == '\t'))
            ++pos;
        return pos;
    }
    int ColumnOf(int32_t markedPos) const {
        size_t at = std::min(size_t(markedPos), origin_.size() - 1);
        return line_->column + origin_[at];
    }
    void Report(const StoredLine& line, int column, Severity severity, std::string message);
    void Report(int32_t markedPos, Severity severity, const std::string& message) {
        Report(*line_, ColumnOf(markedPos), severity, message);
    }
    // A mistake that stops the script with `box`; inside an If-command
    // only when its condition holds.
    void Fault(int32_t markedPos, int depth, const std::string& what, const char* box,
               const std::string& hint = std::string()) {
        if (depth > 0) {
            Report(markedPos, Severity::Warning,
                   what + ": when the condition holds, the program stops here with " + box + hint);
        } else {
            Report(markedPos, Severity::Error,
                   what + ": the program stops here with " + box + hint);
        }
    }
    int FindLabel(const std::string& name) const;
    void IndexLabels();

    // The labels' folded names that a Goto or Gosub finds (the first main
    // line of each text), the labels of the [ADLIB] section, and the names
    // of the main section's labels in order, for hints; made once.
    std::unordered_map<std::string, int> labelIndex_;
    std::unordered_set<std::string> adlibLabels_;
    std::vector<std::string> labelNames_;

    // Whether a line of the script turns the window forms on.
    bool titleForms_ = false;
    const CheckOptions& options_;
    CheckResult& result_;
    std::vector<LineInfo> info_;  // by index in result_.lines
    std::vector<size_t> main_;    // indexes of the main lines, in order
    std::vector<size_t> adlib_;
    const StoredLine* line_ = nullptr;  // the line being checked
    std::string marked_;
    std::vector<int> origin_;
    bool unknownJumps_ = false;      // some Goto or Gosub names a label through a variable
    std::vector<int> gosubTargets_;  // main-list indexes, from 1
    std::vector<int> adlibTargets_;
};

void Checker::Report(const StoredLine& line, int column, Severity severity, std::string message) {
    if (line.number != line.editorLine && severity != Severity::Note)
        message += " (the program's error box calls it line " + std::to_string(line.number) + ")";
    result_.diagnostics.push_back({line.editorLine, column, severity, message});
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
        std::string piece = text.substr(start, pos - start);
        StoredLine line;
        line.editorLine = editorLine;
        line.number = number;
        size_t nul = piece.find('\0');
        if (nul != std::string::npos) {
            Report(line, pieceColumn + int(nul), Severity::Warning,
                   "a NUL byte: the program ends the line here and ignores the rest of it");
            piece.resize(nul);
        }
        size_t first = piece.find_first_not_of(" \t");
        size_t last = piece.find_last_not_of(" \t");
        line.text =
            first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
        line.column = pieceColumn + int(first == std::string::npos ? 0 : first);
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
        if (Folded(line.text.substr(0, 7)) == "[adlib]") {
            adlib = true;
        } else if (!line.text.empty() && line.text[0] != ';') {
            line.adlib = adlib;
            result_.lines.push_back(line);
        }
        ++number;
    }
}

void Checker::IndexLabels() {
    for (size_t i = 0; i < main_.size(); ++i) {
        const std::string& text = result_.lines[main_[i]].text;
        if (text.empty() || text.back() != ':') continue;
        labelIndex_.insert({Folded(text), int(i + 1)});  // the first stays
        if (text.size() >= 2) labelNames_.push_back(text.substr(0, text.size() - 1));
    }
    for (size_t index : adlib_) {
        const std::string& text = result_.lines[index].text;
        if (text.size() >= 2 && text.back() == ':')
            adlibLabels_.insert(Folded(text.substr(0, text.size() - 1)));
    }
}

int Checker::FindLabel(const std::string& name) const {
    auto found = labelIndex_.find(Folded(name + ":"));
    return found == labelIndex_.end() ? 0 : found->second;
}

void Checker::CheckNumber(int32_t id, const ParamSyntax& param, const std::string& value,
                          int32_t start) {
    size_t at = 0;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) ++at;
    size_t digits = at;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9')
        ++digits;
    if (digits == value.size() && digits > at) return;
    std::string command = SyntaxOf(id).displayName;
    if (digits == at) {
        Report(
            start, Severity::Warning,
            Quoted(value) + " is not a number: " + command + " takes its " + param.name + " as 0");
    } else {
        Report(start, Severity::Warning,
               Quoted(value) + " is not a plain number: " + command + " reads its " + param.name +
                   " as " + std::to_string(DecimalValue(value.c_str())));
    }
}

void Checker::CheckPathEscapes(const ParamSyntax& param, int32_t start, int32_t end) {
    for (int32_t i = start; i < end; ++i) {
        if (marked_[i] != '\\') continue;
        char next = i + 1 < end ? marked_[i + 1] : '\0';
        if (next == '\\' || next == ',' || next == '%') {
            ++i;
            continue;
        }
        if (next == '\0' || next == kVariableMark) continue;
        std::string pair = std::string("\\") + next;
        std::string what = next == 't'   ? "a tab"
                           : next == 'n' ? "a line feed"
                           : next == 'r' ? "a carriage return"
                                         : Quoted(std::string(1, next)) + " alone";
        Report(i, Severity::Warning,
               Quoted(pair) + " in the " + param.name + " gives " + what +
                   ", not a backslash: a backslash escapes the next character; write \\\\ for "
                   "a backslash");
        ++i;
    }
}

void Checker::CheckKeys(const std::string& value, int32_t start) {
    static const std::vector<std::string> names = KeyNames();
    // A value can hold braces of its own: only the text before the first
    // reference is certain.
    std::string keys = value.substr(0, value.find(kVariableMark));
    const bool complete = keys.size() == value.size();
    size_t searchFrom = size_t(start);
    auto where = [&](const std::string& piece) {
        size_t found = marked_.find(piece, searchFrom);
        if (found == std::string::npos) return start;
        searchFrom = found + 1;
        return int32_t(found);
    };
    for (size_t at = 0; at < keys.size(); ++at) {
        if (keys[at] != '{') continue;
        size_t close = keys.find('}', at + 1);
        if (close == std::string::npos) {
            if (complete) {
                Report(where(keys.substr(at)), Severity::Warning,
                       "a \"{\" without a \"}\": Send types the brace itself; write {{} for a "
                       "brace");
            }
            return;
        }
        std::string group = keys.substr(at + 1, close - at - 1);
        std::string name = group.substr(0, group.find(' '));
        std::string shown = "{" + group + "}";
        if (name.empty()) {
            Report(where(shown), Severity::Warning,
                   Quoted(shown) + " names no key: Send sends nothing for it");
        } else if (name.size() > 1 && FindKeyName(name.c_str()) == nullptr) {
            std::string near = Nearest(name, names);
            Report(where(shown), Severity::Warning,
                   Quoted(shown) + " is not a key name: Send types only its first character " +
                       Quoted(name.substr(0, 1)) +
                       (near.empty() ? std::string() : "; did you mean {" + near + "}?"));
        }
        at = close;
    }
}

// ControlSend posts its keys to the control: Ctrl, Alt and the Windows
// keys are no part of what is posted, so the keys they modify are left out.
void Checker::CheckPostedKeys(const std::string& value, int32_t start) {
    static const char* const kHeld[] = {"CTRLDOWN", "ALTDOWN", "LWINDOWN", "RWINDOWN"};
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
        Report(start, Severity::Warning,
               Quoted(found) +
                   " cannot be posted to a control: ControlSend leaves out the keys it "
                   "modifies; activate the window (WinActivate) and use Send for them");
        return;
    }
}

void Checker::CheckValue(int32_t id, const ParamSyntax& param, const std::string& value,
                         int32_t start, int32_t end) {
    const bool known = !HasMark(value);
    switch (param.kind) {
        case ParamKind::Number: {
            // WinMove keeps the current width or height for "default".
            bool keepsSize = id == Cmd::WinMove && EqualsNoCase(value.c_str(), "default") &&
                             param.name != SyntaxOf(id).params[2].name &&
                             param.name != SyntaxOf(id).params[3].name;
            if (known && !value.empty() && !keepsSize) CheckNumber(id, param, value, start);
            break;
        }
        case ParamKind::MsgBoxType:
            if (!known || value.empty()) break;
            CheckNumber(id, param, value, start);
            if ((DecimalValue(value.c_str()) & 0xF) > 5) {
                Report(start, Severity::Warning,
                       "MsgBox type " + value +
                           " asks for buttons that have no answer word: the known button sets "
                           "are 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 "
                           "Yes/No, 5 Retry/Cancel; IfMsgBox never holds after the others");
            }
            break;
        case ParamKind::Answer: {
            if (!known) break;
            bool found = false;
            for (int reply = 1; reply < kMsgBoxReplyCount; ++reply)
                found = found || EqualsNoCase(value.c_str(), MsgBoxReplyWord(reply));
            if (!found) {
                Report(start, Severity::Warning,
                       "IfMsgBox " + Quoted(value) +
                           " never holds: the answers are OK, CANCEL, ABORT, RETRY, IGNORE, YES "
                           "and NO");
            }
            break;
        }
        case ParamKind::RootKey:
            if (known && !IsRootKeyName(value.c_str())) {
                Report(start, Severity::Warning,
                       Quoted(value) +
                           " is not a root key name (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, "
                           "HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_USERS): " +
                           SyntaxOf(id).displayName + " reaches HKEY_LOCAL_MACHINE instead");
            }
            break;
        case ParamKind::Path:
            CheckPathEscapes(param, start, end);
            if (id == Cmd::FileInstall && param.name == SyntaxOf(id).params[0].name) {
                if (!known) {
                    Report(start, Severity::Warning,
                           "the FileInstall source name holds a variable reference, so the "
                           "compiler cannot know which file to store; add it with --add "
                           "NAME=PATH");
                } else if (options_.checkFileInstallSources && !value.empty()) {
                    std::string source = SourcePathFor(options_.scriptDirectory, value);
                    FILE* file = fopen(source.c_str(), "rb");
                    if (file == nullptr) {
                        Report(start, Severity::Error,
                               "the FileInstall source " + Quoted(value) +
                                   " cannot be read: " + source + ": " + strerror(errno));
                    } else {
                        fclose(file);
                    }
                }
            }
            break;
        case ParamKind::Keys:
            CheckKeys(value, start);
            if (known && id == Cmd::ControlSend) CheckPostedKeys(value, start);
            break;
        case ParamKind::Variable:
            // "%count%" where the bare name count is meant.
            if (value.size() == 1 && value[0] == kVariableMark) {
                int32_t at = FirstNonBlank(start);
                std::string written =
                    line_->text.substr(size_t(origin_[size_t(at)]),
                                       size_t(origin_[size_t(at) + 1] - origin_[size_t(at)]));
                std::string name = written.substr(1, written.size() - 2);
                Report(start, Severity::Warning,
                       Quoted(written) + " names the " + param.name + " by the value of " + name +
                           ": write the bare name " + name);
            }
            break;
        case ParamKind::Title: {
            if (!known) break;
            size_t first = value.find_first_not_of(" \t");
            if (first == std::string::npos) break;
            const char* word = value.c_str() + first;
            bool formLike = StartsWithNoCase(word, "class:") ||
                            StartsWithNoCase(word, "program:") || StartsWithNoCase(word, "id:") ||
                            StartsWithNoCase(word, "title:");
            if (!formLike) break;
            if (!titleForms_) {
                Report(start, Severity::Warning,
                       Quoted(value) +
                           " reads as a plain title: the window forms (class:, program:, id:) "
                           "are read only after SetTitleForms, On");
            } else if (!ParseWindowForms(value.c_str()).valid) {
                Report(start, Severity::Error,
                       Quoted(value) +
                           " finds no window: each of class:NAME, program:FILE and id:NUMBER "
                           "needs its value, id a decimal number, each at most once");
            }
            break;
        }
        case ParamKind::Control:
            if (known && ParseControlName(value.c_str()).form == ControlForm::Invalid) {
                Report(start, Severity::Error,
                       Quoted(value) +
                           " names no control: write its class and number (Edit1), its id "
                           "(#1002) or its class and exact text (Button:OK); " +
                           SyntaxOf(id).displayName + " would give ERRORLEVEL 1");
            }
            break;
        case ParamKind::MouseButton:
            if (known && !value.empty() && !EqualsNoCase(value.c_str(), "Left") &&
                !EqualsNoCase(value.c_str(), "Right") && !EqualsNoCase(value.c_str(), "Middle")) {
                Report(start, Severity::Warning,
                       Quoted(value) + " is not Left, Right or Middle: " +
                           SyntaxOf(id).displayName + " clicks with the left button");
            }
            break;
        case ParamKind::OnOff:
            if (known && !EqualsNoCase(value.c_str(), "On") &&
                !EqualsNoCase(value.c_str(), "Off")) {
                Report(start, Severity::Warning,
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
    std::string word;
    Take(',', marked_, word, pos);
    if (HasMark(word)) {
        unknownJumps_ = true;  // the command itself comes from a variable
        return flow;
    }
    const int32_t id = FindCommand(word.c_str());
    if (id < 0) {
        if (!word.empty() && word.back() == ':') return flow;  // a label line
        std::string message = "unknown command " + Quoted(word);
        std::string hint;
        if (word.empty()) {
            message = "no command word before the comma";
        } else {
            static const std::vector<std::string> names = CommandNames();
            std::string near = Nearest(word, names);
            if (word.find(':') != std::string::npos)
                hint = "; a label stands alone on its line";
            else if (!near.empty())
                hint = "; did you mean " + Quoted(near) + "?";
        }
        Fault(wordStart, depth, message, kUnknownCommand, hint);
        flow.kind = depth > 0 ? Flow::Next : Flow::Stop;
        return flow;
    }
    const CommandSyntax& syntax = SyntaxOf(id);
    const int minimum = kCommandTable[id].minParams;
    const std::string command = syntax.displayName;
    if (minimum == 1) {
        int32_t copy = pos;
        std::string rest;
        Take(kRestOfLine, marked_, rest, copy);
        if (rest.empty()) {
            Fault(wordStart, depth, command + " needs its " + syntax.params[0].name, kWrongCount);
            flow.kind = depth > 0 ? Flow::Next : Flow::Stop;
            return flow;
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
            Fault(wordStart, depth,
                  command + " needs " + std::to_string(minimum) + " parameters (" + names +
                      "); missing: " + missing,
                  kWrongCount);
            flow.kind = depth > 0 ? Flow::Next : Flow::Stop;
            return flow;
        }
    }

    std::string value;
    for (int i = 0; i < syntax.count; ++i) {
        const ParamSyntax& param = syntax.params[i];
        if (param.kind == ParamKind::Command) {
            flow = CheckCommand(pos, depth + 1);
            flow.conditional = true;
            return flow;
        }
        const int32_t start = FirstNonBlank(pos);
        const bool last = i == syntax.count - 1;
        bool ended = Take(last ? kRestOfLine : ',', marked_, value, pos);
        int32_t end = ended || last ? int32_t(marked_.size()) : pos - 1;
        if (param.kind == ParamKind::Label) {
            if (HasMark(value)) {
                unknownJumps_ = true;
            } else {
                flow.target = FindLabel(value);
                if (flow.target == 0) {
                    std::string hint;
                    bool inAdlib = adlibLabels_.count(Folded(value)) > 0;
                    // A guess costs a look at every label: scripts with
                    // more labels than a person writes get none.
                    std::string near = labelNames_.size() <= kMaxLabelsForHints
                                           ? Nearest(value, labelNames_)
                                           : std::string();
                    if (inAdlib)
                        hint = "; labels in the [ADLIB] section cannot be reached";
                    else if (!near.empty())
                        hint = "; did you mean " + Quoted(near) + "?";
                    Fault(start, depth, "no line defines the label " + Quoted(value), kNoLabel,
                          hint);
                    if (depth == 0) flow.kind = Flow::Stop;
                }
            }
        } else {
            CheckValue(id, param, value, start, end);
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
    size_t unclosed = 0;
    if (!MarkVariables(line_->text, marked_, &origin_, &unclosed)) {
        Report(*line_, line_->column + int(unclosed), Severity::Error,
               std::string("a \"%\" without its closing \"%\": the program stops here with ") +
                   kBadVariables + "; write \\% for a percent sign");
        info_[index].flow.kind = Flow::Stop;
        return;
    }
    int32_t pos = 0;
    if (line_->adlib) {
        std::string ignored;
        bool noTitle = Take(',', marked_, ignored, pos);
        bool noText = noTitle || Take(',', marked_, ignored, pos);
        if (noText) {
            Report(0, Severity::Error,
                   std::string("an [ADLIB] line is \"title, text, command\"; this one has ") +
                       (noTitle ? "no comma" : "one comma only") + ": the program stops with " +
                       kWrongCount);
            return;
        }
    }
    info_[index].flow = CheckCommand(pos, 0);
    if (line_->adlib) {
        const Flow& flow = info_[index].flow;
        if ((flow.kind == Flow::Goto || flow.kind == Flow::Gosub) && flow.target > 0)
            adlibTargets_.push_back(flow.target);
        info_[index].flow = Flow();
    }
}

void Checker::CheckLabels() {
    std::map<std::string, int> first;  // folded label line -> editor line
    for (size_t index : main_) {
        const StoredLine& line = result_.lines[index];
        if (line.text.back() != ':') continue;
        std::string word;
        int32_t pos = 0;
        Take(',', line.text, word, pos);
        if (word != line.text || FindCommand(word.c_str()) >= 0) continue;
        info_[index].isLabel = true;
        auto placed = first.insert({Folded(line.text), line.editorLine});
        if (!placed.second) {
            Report(line, line.column, Severity::Warning,
                   "the label " + Quoted(line.text.substr(0, line.text.size() - 1)) +
                       " is defined again: Goto and Gosub go to the first, at line " +
                       std::to_string(placed.first->second));
        }
    }
}

// Follows the main lines from `start` (a main-list index from 1) along
// every way the script may take, counting open Repeats. `visit` sees each
// line reached with the open count and returns false to end that way.
// Returns false when a way met a jump whose target is unknown.
template <typename Visit>
bool Walk(const std::vector<LineInfo>& info, const std::vector<size_t>& main, int start, int depth,
          Visit visit) {
    constexpr int kMaxDepth = 64;
    std::set<std::pair<int, int>> seen;
    std::vector<std::pair<int, int>> todo = {{start, depth}};
    bool complete = true;
    while (!todo.empty()) {
        auto [at, open] = todo.back();
        todo.pop_back();
        if (at < 1 || at > int(main.size()) || open > kMaxDepth || !seen.insert({at, open}).second)
            continue;
        if (!visit(at, open)) continue;
        const Flow& flow = info[main[at - 1]].flow;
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
    anyRepeat = anyRepeat || unknownJumps_;

    // Returns and EndRepeats met from the first line, where no Gosub has
    // run and no Repeat is open.
    std::set<int> warned;
    Walk(info, main_, 1, 0, [&](int at, int open) {
        const Flow& flow = flowAt(at);
        if (flow.kind == Flow::Return && warned.insert(at).second) {
            Report(lineAt(at), lineAt(at).column, Severity::Warning,
                   std::string("the script reaches this Return from its start, without a Gosub: "
                               "the program stops here with ") +
                       kUnderflow + "; is an Exit missing before the subroutine?");
        }
        if (flow.kind == Flow::EndRepeat && open == 0 && anyRepeat && warned.insert(at).second) {
            Report(lineAt(at), lineAt(at).column, Severity::Warning,
                   std::string("the script can reach this EndRepeat with no Repeat open: the "
                               "program stops here with ") +
                       kUnderflow);
        }
        return true;
    });
    // Returns that no subroutine reaches.
    std::set<int> reached;
    bool complete = !unknownJumps_;
    for (const std::vector<int>* targets : {&gosubTargets_, &adlibTargets_}) {
        for (int target : *targets) {
            complete = Walk(info, main_, target, 0,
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
            Report(lineAt(at), lineAt(at).column, Severity::Warning,
                   std::string("no Gosub reaches this Return: when it runs, the program stops "
                               "with ") +
                       kUnderflow);
        }
        if (flow.kind == Flow::EndRepeat && !anyRepeat) {
            Report(lineAt(at), lineAt(at).column, Severity::Warning,
                   std::string("the script has no Repeat for this EndRepeat: when it runs, the "
                               "program stops with ") +
                       kUnderflow);
        }
        if (flow.kind == Flow::Repeat) {
            bool closed = false;
            bool known = Walk(info, main_, at + 1, 1, [&](int next, int open) {
                if (flowAt(next).kind == Flow::EndRepeat && open == 1) {
                    closed = true;
                    return false;
                }
                return !closed;
            });
            if (!closed && known) {
                Report(lineAt(at), lineAt(at).column, Severity::Warning,
                       "no EndRepeat follows this Repeat: its lines run once and never repeat");
            }
        }
    }
}

void Checker::Run(const std::string& text) {
    FileLines(text);
    info_.assign(result_.lines.size(), LineInfo());
    for (size_t i = 0; i < result_.lines.size(); ++i)
        (result_.lines[i].adlib ? adlib_ : main_).push_back(i);
    IndexLabels();
    CheckLabels();
    // The window forms are read once a line turns them on, wherever it stands.
    for (const StoredLine& line : result_.lines) {
        int32_t pos = 0;
        char buffer[kScratchSize];
        ArgSplitter(',', line.text.c_str(), buffer, sizeof buffer, pos);
        if (!EqualsNoCase(buffer, "SetTitleForms")) continue;
        ArgSplitter(kRestOfLine, line.text.c_str(), buffer, sizeof buffer, pos);
        titleForms_ = titleForms_ || IsOn(buffer);
    }
    for (size_t i = 0; i < result_.lines.size(); ++i)
        CheckLine(i);
    CheckFlow();
}

// A file that is a program, an image or UTF-16 text, not a script.
std::string NotTextReason(const std::string& bytes) {
    if (bytes.compare(0, 2, "MZ") == 0) return "a Windows program";
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
        return "UTF-16 text; save it as UTF-8 or ANSI";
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

CheckResult CheckScript(const std::string& bytes, const CheckOptions& options) {
    CheckResult result;
    std::string reason = NotTextReason(bytes);
    if (!reason.empty()) {
        result.diagnostics.push_back(
            {1, 1, Severity::Error, "the file is " + reason + ", not a script"});
        result.stored = bytes;
        return result;
    }
    EncodedScript encoded = EncodeScript(bytes, options.encoding);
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
        result.unfitCharacters = !encoded.unfit.empty();
        for (const UnfitCharacter& unfit : encoded.unfit) {
            char code[16];
            snprintf(code, sizeof code, "U+%04X", unsigned(unfit.codePoint));
            result.diagnostics.push_back(
                {unfit.line, unfit.column, Severity::Error,
                 std::string("the character ") + code + " has no place in " + page +
                     ": choose another with --encoding CODEPAGE, or keep the bytes with "
                     "--encoding raw"});
        }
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
    static const char* const kWords[] = {"note", "warning", "error"};
    std::string out;
    for (const Diagnostic& d : diagnostics) {
        out += file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
               kWords[int(d.severity)] + ": " + d.message + "\n";
    }
    return out;
}

}  // namespace parvelc
