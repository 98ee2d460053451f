// The shapes of lines, and the labels and variables of a script.
#include "tools/parvel_lsp/script_facts.h"

#include <algorithm>
#include <unordered_set>

#include "lang/command_table.h"
#include "tools/parvel_lsp/param_traits.h"
#include "tools/parvelc/command_syntax.h"

namespace parvel_lsp {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next unescaped comma at or after `pos`, or the line's end.
size_t NextComma(const std::string& line, size_t pos) {
    // A backslash hides the character after it: in "a\,b,c" the search from 0 passes the comma at
    // 2 and returns 4.
    for (; pos < line.size(); ++pos) {
        if (line[pos] == '\\') {
            ++pos;
            if (pos >= line.size()) break;
        } else if (line[pos] == ',') {
            return pos;
        }
    }
    return line.size();
}

// Appends the command that starts at `start` and, by recursion, the ones it carries. A missing
// trailing parameter gets no span at all, so params can be shorter than the syntax's list.
void AddCommand(const std::string& line, size_t start, LineShape& shape) {
    CommandShape command;
    size_t wordEnd = NextComma(line, start);
    command.word = Trimmed(line, Span{start, wordEnd});
    std::string word = line.substr(command.word.start, command.word.end - command.word.start);
    // A word containing % is not looked up and keeps id -1, as its final text isn't known from the
    // line.
    if (word.find('%') == std::string::npos) command.id = FindCommand(word.c_str());
    if (command.id < 0) {
        shape.commands.push_back(command);
        return;
    }
    const parvelc::CommandSyntax& syntax = parvelc::SyntaxOf(command.id);
    size_t pos = wordEnd;
    // At the top of each round pos stands on the comma before the next parameter; reaching the
    // line's end means no more were written.
    for (int i = 0; i < syntax.count && pos < line.size(); ++i) {
        size_t paramStart = pos + 1;
        // The last declared parameter and a carried command take the rest of the line, further
        // commas included.
        bool rest = i == syntax.count - 1 || syntax.params[i].kind == parvelc::ParamKind::Command;
        size_t paramEnd = rest ? line.size() : NextComma(line, paramStart);
        command.params.push_back(Span{paramStart, paramEnd});
        if (syntax.params[i].kind == parvelc::ParamKind::Command) {
            // The outer command is stored before the recursion adds the inner one. PlaceOf relies
            // on this order and on the last span here being where the inner command begins.
            shape.commands.push_back(command);
            AddCommand(line, paramStart, shape);
            return;
        }
        pos = paramEnd;
    }
    shape.commands.push_back(command);
}

// At least one character must precede the colon, and an unescaped comma rules a label out: "a,b:"
// is read as commands.
bool IsLabelText(const std::string& text) {
    return text.size() >= 2 && text.back() == ':' && NextComma(text, 0) == text.size() &&
           FindCommand(text.c_str()) < 0;
}

}  // namespace

// Only ASCII letters change, so UTF-8 sequences stay intact and the length stays the same.
std::string Folded(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

// The result still counts from the line's start. A span of nothing but blanks shrinks to an empty
// one at its end.
Span Trimmed(const std::string& line, Span span) {
    if (span.end > line.size()) span.end = line.size();
    while (span.start < span.end && IsBlank(line[span.start]))
        ++span.start;
    while (span.end > span.start && IsBlank(line[span.end - 1]))
        --span.end;
    return span;
}

// The tests run in order and the first match wins, so "; note:" is a comment and not a label.
LineShape ShapeOf(const std::string& line, bool adlib) {
    LineShape shape;
    shape.adlib = adlib;
    Span text = Trimmed(line, Span{0, line.size()});
    if (text.start == text.end) return shape;
    if (line[text.start] == ';') {
        shape.kind = LineShape::Comment;
        return shape;
    }
    std::string trimmed = line.substr(text.start, text.end - text.start);
    // Only the first seven bytes are compared, so text after the bracket doesn't stop the line
    // from being the header.
    if (Folded(trimmed.substr(0, 7)) == "[adlib]") {
        shape.kind = LineShape::AdlibHeader;
        return shape;
    }
    if (IsLabelText(trimmed)) {
        shape.kind = LineShape::Label;
        shape.label = Span{text.start, text.end - 1};
        return shape;
    }
    shape.kind = LineShape::Commands;
    size_t start = text.start;
    if (adlib) {
        // The title and the text come first.
        for (int i = 0; i < 2; ++i) {
            start = NextComma(line, start);
            // An adlib line without its second comma stays of kind Commands but has an empty
            // command list.
            if (start >= line.size()) return shape;
            ++start;
        }
    }
    AddCommand(line, start, shape);
    return shape;
}

Place PlaceOf(const LineShape& shape, size_t offset) {
    Place place;
    // Carried commands lie inside the last parameter of the one before, so the search goes from
    // the innermost outwards; the other way round the outer command would claim their offsets.
    for (int i = int(shape.commands.size()) - 1; i >= 0; --i) {
        const CommandShape& command = shape.commands[size_t(i)];
        // A carried command begins right after its If-command's comma.
        size_t begins = i > 0 ? shape.commands[size_t(i) - 1].params.back().start
                              : std::min(command.word.start, offset);
        // For the outermost command `begins` is never past the offset, so it takes whatever no
        // carried command claimed, leading blanks included.
        if (offset < begins) continue;
        place.command = i;
        // A parameter starts after its comma, so an offset right at a comma still belongs to the
        // part before it.
        for (int k = int(command.params.size()) - 1; k >= 0; --k) {
            if (offset >= command.params[size_t(k)].start) {
                place.param = k;
                return place;
            }
        }
        place.onWord = true;
        return place;
    }
    return place;
}

const LabelSite* ScriptFacts::FindLabel(const std::string& name) const {
    std::string folded = Folded(name);
    for (const LabelSite& label : labels) {
        // With duplicate labels the first one wins. The pointer leads into the labels vector and
        // lasts only while that vector is unchanged.
        if (label.folded == folded) return &label;
    }
    return nullptr;
}

ScriptFacts FactsOf(const std::vector<std::string>& lines) {
    ScriptFacts facts;
    std::unordered_set<std::string> seen;
    auto addVariable = [&](const std::string& name) {
        // Text with blanks, commas, % or backslashes is no plain name; a computed one such as
        // "v%i%" is dropped here, though its "i" is picked up by the % scan below.
        if (name.empty() || name.find_first_of(" \t,%\\") != std::string::npos) return;
        // Uniqueness goes by the folded name, while the list keeps the spelling met first.
        if (seen.insert(Folded(name)).second) facts.variables.push_back(name);
    };
    bool adlib = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        LineShape shape = ShapeOf(line, adlib);
        // Set after the header line itself was shaped, and never reset, so it applies to the lines
        // below the header up to the end of the script.
        if (shape.kind == LineShape::AdlibHeader) adlib = true;
        if (shape.kind == LineShape::Label) {
            std::string name = line.substr(shape.label.start, shape.label.end - shape.label.start);
            LabelSite site{int(n), shape.label, Folded(name)};
            (adlib ? facts.adlibLabels : facts.labels).push_back(site);
        }
        for (const CommandShape& command : shape.commands) {
            // An unknown word has no syntax entry to look up.
            if (command.id < 0) continue;
            const parvelc::CommandSyntax& syntax = parvelc::SyntaxOf(command.id);
            // AddCommand stores no more spans than the syntax has parameters, so k is a valid
            // index into both lists.
            for (size_t k = 0; k < command.params.size(); ++k) {
                Span value = Trimmed(line, command.params[k]);
                std::string text = line.substr(value.start, value.end - value.start);
                parvelc::ParamKind kind = syntax.params[k].kind;
                if (kind == parvelc::ParamKind::Label && !text.empty() &&
                    text.find('%') == std::string::npos) {
                    facts.jumps.push_back(LabelSite{int(n), value, Folded(text)});
                } else if (NamesVariable(syntax.params[k])) {
                    addVariable(text);
                }
            }
        }
        if (shape.kind == LineShape::Commands) {
            // Every %name% the line reads.
            size_t open = std::string::npos;
            // Percent signs pair up from the left: "a%b%c%" yields "b", and the third sign stays
            // open and yields nothing.
            for (size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\\') {
                    ++i;
                } else if (line[i] == '%') {
                    if (open == std::string::npos) {
                        open = i;
                    } else {
                        addVariable(line.substr(open + 1, i - open - 1));
                        open = std::string::npos;
                    }
                }
            }
        }
        // One shape is stored for each line, so an index into facts.lines is the line number. The
        // shape is moved from and must not be used after this.
        facts.lines.push_back(std::move(shape));
    }
    return facts;
}

}  // namespace parvel_lsp
