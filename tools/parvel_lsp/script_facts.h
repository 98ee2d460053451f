// What the editor features need to know about a script's text: the shape
// of each line (its commands, their words and parameters, where they
// stand), the labels and the Goto and Gosub lines that name them. Lines are
// split as the runtime splits them: unescaped commas end parameters, the
// last parameter takes the rest of the line, and an If-command's command
// parameter is a command of its own. Offsets are bytes of the UTF-8 line.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace parvel_lsp {

struct Span {
    size_t start = 0;  // the first byte
    size_t end = 0;    // one past the last
};

struct CommandShape {
    int32_t id = -1;  // the CommandId, -1 for a word that names no command
    Span word;        // the command word, blanks trimmed
    // Each parameter present: from after its comma to its end (before the
    // next comma, or the line's end), blanks included. A command parameter
    // holds the command after it; that command follows in the list.
    std::vector<Span> params;
};

struct LineShape {
    enum Kind { Blank, Comment, Label, AdlibHeader, Commands } kind = Blank;
    bool adlib = false;  // below [ADLIB]: "title, text, command"
    Span label;          // a label line's name, without the colon
    // The commands of the line, outer first (an If-command, then the
    // command it carries).
    std::vector<CommandShape> commands;
};

LineShape ShapeOf(const std::string& line, bool adlib);

// Where an offset of the line stands.
struct Place {
    int command = -1;  // index into LineShape::commands; -1 outside every command
    bool onWord = false;
    int param = -1;  // the parameter's index, when not on the word
};
Place PlaceOf(const LineShape& shape, size_t offset);

// The parameter's text, blanks at both ends trimmed, as a span.
Span Trimmed(const std::string& line, Span span);

struct LabelSite {
    int line = 0;  // from 0
    Span name;     // the name as written
    std::string folded;
};

// The labels and their uses in a whole script.
struct ScriptFacts {
    std::vector<LineShape> lines;
    std::vector<LabelSite> labels;       // main-section label lines, in order
    std::vector<LabelSite> adlibLabels;  // label lines of the [ADLIB] section
    std::vector<LabelSite> jumps;        // literal Goto and Gosub targets
    std::vector<std::string> variables;  // names the script sets or reads, folded and unique

    // The first main-section label of that name, or null.
    const LabelSite* FindLabel(const std::string& name) const;
};

// `lines` are the document's lines without their breaks.
ScriptFacts FactsOf(const std::vector<std::string>& lines);

std::string Folded(const std::string& text);

}  // namespace parvel_lsp
