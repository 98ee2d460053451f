// The requests about a script's text: hover, signature help, completion,
// the labels (definition, references, rename) and the document's symbols.
// Command names, parameters and value sets come from the language's own
// tables; the texts from the reference (reference_text.h).
#include <algorithm>
#include <set>

#include "lang/command_table.h"
#include "lang/key_names.h"
#include "lang/reply_words.h"
#include "lang/text.h"
#include "tools/parvel_lsp/language_server.h"
#include "tools/parvel_lsp/param_traits.h"
#include "tools/parvel_lsp/reference_text.h"
#include "tools/parvelc/command_syntax.h"

namespace parvel_lsp {
namespace {

using parvelc::ParamKind;
using parvelc::SyntaxOf;

// The protocol's kinds of completion items and symbols.
constexpr int kItemFunction = 3;
// These numbers go out in the replies and are fixed by the protocol, so they cannot be renumbered.
constexpr int kItemVariable = 6;
constexpr int kItemValue = 12;
constexpr int kItemEnumMember = 20;
constexpr int kItemReference = 18;
// Symbols are numbered apart from completion items: 3 is a namespace here but a function there.
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolFunction = 12;

Json PositionJson(const Position& p) { return {{"line", p.line}, {"character", p.character}}; }

// `span` counts bytes from the start of the line, while the protocol counts UTF-16 units, so
// `text` must be the whole line and not a piece of it. A two-byte é before the span moves it by
// one unit, not two.
Json RangeJson(int line, const std::string& text, Span span) {
    return {{"start", PositionJson({line, Utf16Length(text, 0, span.start)})},
            {"end", PositionJson({line, Utf16Length(text, 0, span.end)})}};
}

Json Markdown(const std::string& text) { return {{"kind", "markdown"}, {"value", text}}; }

// "Left|Right|Middle" as "one of Left, Right, Middle (any case); ...".
std::string WordChoices(const parvelc::ParamSyntax& param) {
    std::string text = "one of ";
    // A parameter without a word list is read as an empty one, so the loop needs no null check.
    for (const char* c = param.words ? param.words : ""; *c; ++c)
        text += *c == '|' ? std::string(", ") : std::string(1, *c);
    text += " (any case)";
    if (param.otherwise) text += std::string("; another text ") + param.otherwise;
    return text;
}

std::string KindWords(const parvelc::ParamSyntax& param) {
    // Asked before the kind, because a parameter can name a variable while its kind says something
    // else.
    if (NamesVariable(param)) return "the bare name of a variable";
    switch (param.kind) {
        case ParamKind::Text: return "text";
        case ParamKind::Number: return "a number";
        case ParamKind::Variable: return "the bare name of a variable";
        case ParamKind::Title: return "a window title (under the title match mode)";
        case ParamKind::WindowText: return "a text the window holds";
        case ParamKind::Path: return "a path: write \\\\ for a backslash";
        case ParamKind::Label: return "a label's name";
        case ParamKind::Keys: return "keys, in the Send language";
        case ParamKind::Command: return "a command, run when the condition holds";
        case ParamKind::MsgBoxType: return "the message box type (buttons + icon + default)";
        case ParamKind::Answer: return "a button word";
        case ParamKind::RootKey: return "a registry root key";
        case ParamKind::OnOff: return "On or Off";
        case ParamKind::Flag: return "1 for on";
        case ParamKind::Word: return WordChoices(param);
        case ParamKind::TimeStamp:
            return "a time YYYYMMDDHHMMSS (it may end after the year, month, day, hour or "
                   "minute; empty: now)";
        case ParamKind::Control:
            return "a control: class and number (Edit1), # and its id (#1002), or class, colon "
                   "and its text (Button:OK)";
        // A kind added later reads as text until it has words here.
        default: return "text";
    }
}

// Looks the command up by its display name in any case. A command without a help text gives an
// empty string, so callers can append the result unchecked.
const char* CommandHelp(int32_t id) {
    const char* name = SyntaxOf(id).displayName;
    for (int i = 0; i < kCommandHelpCount; ++i) {
        if (EqualsNoCase(kCommandHelp[i].name, name)) return kCommandHelp[i].text;
    }
    return "";
}

// Joins the syntax line in a code fence, one bullet for each parameter and the help text. `id`
// must be a real command, since it goes straight to SyntaxOf; Hover turns negative ids away first.
std::string CommandMarkdown(int32_t id) {
    const parvelc::CommandSyntax& syntax = SyntaxOf(id);
    std::string text = "```\n" + parvelc::SyntaxLine(id) + "\n```\n";
    for (int i = 0; i < syntax.count; ++i) {
        // The extra line break before the first bullet sets the list apart from the code fence.
        text += std::string(i == 0 ? "\n" : "") + "- **" + syntax.params[i].name +
                "**: " + KindWords(syntax.params[i]) + "\n";
    }
    return text + "\n" + CommandHelp(id);
}

// Returns a row of the static help table, so the pointer stays valid. Null means the name is not
// built in, which Hover treats differently for %name% and for a bare name.
const ReferenceEntry* BuiltInVariable(const std::string& name) {
    for (int i = 0; i < kVariableHelpCount; ++i) {
        if (EqualsNoCase(kVariableHelp[i].name, name.c_str())) return &kVariableHelp[i];
    }
    return nullptr;
}

// The names that send the same virtual key as row `index`.
std::string KeyMarkdown(const KeyName& key) {
    // Indexed by the `code` of an action key, so the order of these texts must follow the action
    // codes.
    static const char* const kActions[] = {
        "presses Ctrl and holds it down until {CTRLUP}",
        "releases Ctrl",
        "presses Alt and holds it down until {ALTUP}",
        "releases Alt",
        "presses Shift and holds it down until {SHIFTUP}",
        "releases Shift",
        "presses the left Windows key and holds it down until {LWINUP}",
        "releases the left Windows key",
        "presses the right Windows key and holds it down until {RWINUP}",
        "releases the right Windows key",
        "types the character of a code with Alt and the keypad: {ASC 0233}",
    };
    std::string text = std::string("`{") + key.name + "}`: ";
    if (key.isAction) {
        // The cast turns a negative code into a huge number, so one comparison catches both ends
        // of the range and an unknown action gets no text instead of a read outside the table.
        text += size_t(key.code) < sizeof kActions / sizeof kActions[0] ? kActions[key.code] : "";
        return text + " (held keys stay down across Send lines)";
    }
    char code[8];
    snprintf(code, sizeof code, "0x%02X", unsigned(key.code));
    text += std::string("sends the key ") + key.name + " (virtual key " + code + ")";
    std::string same;
    for (int32_t i = 0; i < kKeyNameCount; ++i) {
        const KeyName* other = FindKeyName(KeyNameAt(i));
        // Other names of the same key are found by equal code. The key itself is left out by
        // address, which works only while `key` is the row FindKeyName returned and not a copy of
        // it.
        if (other != nullptr && other != &key && !other->isAction && other->code == key.code)
            same += std::string(same.empty() ? "" : ", ") + "{" + other->name + "}";
    }
    if (!same.empty()) text += "; the same as " + same;
    return text + "; `{" + key.name + " n}` sends it n times";
}

// The brace group of a Send parameter around `offset`: the span of its name.
bool KeyGroupAt(const std::string& line, Span param, size_t offset, Span& name) {
    size_t open = std::string::npos;
    // The scan stops at the cursor and keeps the last brace still open there. A "}" right at the
    // cursor does not close the group, so in "{Ent}" offsets 0 to 4 are inside and offset 5 is
    // not.
    for (size_t i = param.start; i < param.end && i <= offset; ++i) {
        if (line[i] == '{') open = i;
        if (line[i] == '}' && i < offset) open = std::string::npos;
    }
    if (open == std::string::npos) return false;
    size_t end = open + 1;
    // The name ends at a blank too, so in "{Enter 3}" the count is not part of it and a cursor on
    // the count is not on the key. An unfinished "{En" ends with the parameter.
    while (end < param.end && line[end] != '}' && line[end] != ' ' && line[end] != '{')
        ++end;
    name = Span{open + 1, end};
    return offset >= open && offset <= end;
}

// The %name% around `offset`: the span of the name.
bool VariableAt(const std::string& line, size_t offset, Span& name, bool& closed) {
    // Percent signs are paired from the start of the line, as one sign alone does not tell whether
    // it opens or closes a name. In "a %b% c" the signs stand at 2 and 4, so offsets 3 and 4 are
    // inside, while 2 and 5 are not.
    size_t open = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash takes the next character with it, so an escaped percent sign neither opens
        // nor closes a name.
        if (line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] != '%') continue;
        if (open == std::string::npos) {
            if (i >= offset) return false;
            open = i;
        } else {
            if (offset <= i) {
                name = Span{open + 1, i};
                closed = true;
                return true;
            }
            open = std::string::npos;
        }
    }
    if (open == std::string::npos) return false;
    // No closing sign follows, so the name runs from the open sign to the cursor. Completion
    // accepts such a half-typed name; Hover asks for `closed`.
    name = Span{open + 1, offset};
    closed = false;
    return true;
}

// What a position in the editor points at. The pointers borrow from the script, or from static
// blanks, so a Spot must not outlive the script or a change to its lines.
struct Spot {
    const std::string* line = nullptr;
    const LineShape* shape = nullptr;
    size_t offset = 0;
    Place place;
    const CommandShape* command = nullptr;  // with place.command >= 0
};

Spot SpotOf(const OpenScript& script, const Position& at) {
    Spot spot;
    // Static, because the Spot returned keeps pointers to them. A position outside the document
    // then reads as an empty, blank line, and `line` and `shape` are not null.
    static const std::string kEmpty;
    static const LineShape kBlank;
    bool inside = at.line >= 0 && at.line < int(script.lines.size());
    spot.line = inside ? &script.lines[size_t(at.line)] : &kEmpty;
    // `facts.lines` runs parallel to `lines`, one shape for each line, so the same index serves
    // both.
    spot.shape = inside ? &script.facts.lines[size_t(at.line)] : &kBlank;
    spot.offset = ByteOffsetOfUnits(*spot.line, at.character);
    spot.place = PlaceOf(*spot.shape, spot.offset);
    if (spot.place.command >= 0) spot.command = &spot.shape->commands[size_t(spot.place.command)];
    return spot;
}

// The label named at a spot: on a label line or in a literal Goto/Gosub.
const LabelSite* LabelNamedAt(const OpenScript& script, const Position& at, const Spot& spot,
                              std::string& folded) {
    const ScriptFacts& facts = script.facts;
    // Both ends count, so a cursor just behind the last letter of a name is still on it.
    auto within = [&](const LabelSite& site) {
        return site.line == at.line && spot.offset >= site.name.start &&
               spot.offset <= site.name.end;
    };
    // Label lines are tried before jumps. `folded` is written only on a hit and is the key by
    // which the callers match all other sites of that label, however each is spelled.
    for (const LabelSite& site : facts.labels) {
        if (within(site)) {
            folded = site.folded;
            return &site;
        }
    }
    for (const LabelSite& site : facts.jumps) {
        if (within(site)) {
            folded = site.folded;
            return &site;
        }
    }
    return nullptr;
}

Json Location(const std::string& uri, const OpenScript& script, const LabelSite& site) {
    return {{"uri", uri},
            {"range", RangeJson(site.line, script.lines[size_t(site.line)], site.name)}};
}

void AddItem(Json& items, const std::string& label, int kind, const std::string& detail,
             const std::string& documentation = std::string()) {
    Json item = {{"label", label}, {"kind", kind}};
    // Empty fields are left out of the item instead of being sent as empty strings.
    if (!detail.empty()) item["detail"] = detail;
    if (!documentation.empty()) item["documentation"] = Markdown(documentation);
    items.push_back(std::move(item));
}

void AddEntries(Json& items, const ReferenceEntry* entries, int count, int kind) {
    for (int i = 0; i < count; ++i)
        AddItem(items, entries[i].name, kind, entries[i].text);
}

}  // namespace

// Goes from the narrowest thing under the cursor to the widest: a %name%, the command word, a key
// in braces, a bare variable, a label, and last the parameter as a whole. Null means there is
// nothing to show.
Json LanguageServer::Hover(const OpenScript& script, const Position& at) const {
    Spot spot = SpotOf(script, at);
    const std::string& line = *spot.line;
    Span name;
    bool closed = false;
    if (VariableAt(line, spot.offset, name, closed) && closed) {
        const ReferenceEntry* variable =
            BuiltInVariable(line.substr(name.start, name.end - name.start));
        // A closed %name% that is not built in ends the search here, so the help of the parameter
        // around it is not shown in its place.
        if (variable == nullptr) return nullptr;
        return {{"contents", Markdown(std::string("`") + variable->name +
                                      "` (built-in variable): " + variable->text)},
                {"range", RangeJson(at.line, line, name)}};
    }
    if (spot.command == nullptr || spot.command->id < 0) return nullptr;
    const CommandShape& command = *spot.command;
    // On the command word there is no parameter to look up, so this has to come before
    // `place.param` is used as an index.
    if (spot.place.onWord) {
        return {{"contents", Markdown(CommandMarkdown(command.id))},
                {"range", RangeJson(at.line, line, command.word)}};
    }
    const parvelc::ParamSyntax& param = SyntaxOf(command.id).params[spot.place.param];
    // The trimmed span gives both the text to look up and the range to highlight, so the blanks
    // after a comma belong to neither.
    Span value = Trimmed(line, command.params[size_t(spot.place.param)]);
    std::string text = line.substr(value.start, value.end - value.start);
    if (param.kind == ParamKind::Keys &&
        KeyGroupAt(line, command.params[size_t(spot.place.param)], spot.offset, name)) {
        const KeyName* key = FindKeyName(line.substr(name.start, name.end - name.start).c_str());
        // Inside braces an unknown key name shows nothing; a cursor outside any braces goes on to
        // the parameter's general help.
        if (key == nullptr) return nullptr;
        return {{"contents", Markdown(KeyMarkdown(*key))},
                {"range", RangeJson(at.line, line, name)}};
    }
    if (NamesVariable(param)) {
        const ReferenceEntry* variable = BuiltInVariable(text);
        // Unlike an unknown %name%, a bare name that is not built in falls through to the
        // parameter's help.
        if (variable != nullptr) {
            return {{"contents", Markdown(std::string("`") + variable->name +
                                          "` (built-in variable): " + variable->text)},
                    {"range", RangeJson(at.line, line, value)}};
        }
    }
    if (param.kind == ParamKind::Label) {
        const LabelSite* label = script.facts.FindLabel(text);
        // Lines are counted from 0 in the facts and shown from 1.
        std::string words = label ? "defined at line " + std::to_string(label->line + 1)
                                  : std::string("no line defines it");
        return {{"contents", Markdown("label `" + text + "`: " + words)},
                {"range", RangeJson(at.line, line, value)}};
    }
    // Elsewhere in the parameters: the command's help, this parameter named.
    std::string help = std::string("**") + param.name + "** of " +
                       SyntaxOf(command.id).displayName + ": " + KindWords(param) + "\n\n" +
                       CommandMarkdown(command.id);
    return {{"contents", Markdown(help)}, {"range", RangeJson(at.line, line, value)}};
}

Json LanguageServer::SignatureHelp(const OpenScript& script, const Position& at) const {
    Spot spot = SpotOf(script, at);
    int index = spot.place.command;
    int active = spot.place.param;
    // Right after an If-command's comma no command word is written yet.
    while (index > 0 && (spot.shape->commands[size_t(index)].id < 0 || spot.place.onWord)) {
        if (spot.shape->commands[size_t(index)].id >= 0) break;
        --index;
        active = int(spot.shape->commands[size_t(index)].params.size()) - 1;
    }
    if (index < 0) return nullptr;
    const CommandShape& command = spot.shape->commands[size_t(index)];
    // A cursor on the command's own word gets no signature. After a step back `index` differs from
    // the spot's command, so being on the unfinished word no longer counts.
    if (command.id < 0 || (index == spot.place.command && spot.place.onWord)) return nullptr;
    const parvelc::CommandSyntax& syntax = SyntaxOf(command.id);
    if (syntax.count == 0) return nullptr;
    std::string label = parvelc::SyntaxLine(command.id);
    Json parameters = Json::array();
    // Each search starts behind the previous name, so a name that occurs twice is found at its own
    // place. In "WinClose, title, text" the first name spans 10 to 15, and the second, searched
    // from 15, spans 17 to 21.
    size_t from = 0;
    for (int i = 0; i < syntax.count; ++i) {
        std::string name = syntax.params[i].name;
        size_t found = label.find(", " + name, from);
        // A name missing from the label ends the list, so this and the later parameters get no
        // highlight.
        if (found == std::string::npos) break;
        size_t begin = found + 2;
        from = begin + name.size();
        parameters.push_back(
            {{"label", {begin, from}}, {"documentation", KindWords(syntax.params[i])}});
    }
    Json signature = {{"label", label},
                      {"documentation", Markdown(CommandHelp(command.id))},
                      {"parameters", parameters}};
    // The active index is held between 0 and the last parameter, so surplus commas stay on the
    // last one. The empty syntax was turned away above, which keeps the upper bound from going
    // below 0.
    return {{"signatures", Json::array({signature})},
            {"activeSignature", 0},
            {"activeParameter", std::max(0, std::min(active, syntax.count - 1))}};
}

Json LanguageServer::Completion(const OpenScript& script, const Position& at) const {
    Spot spot = SpotOf(script, at);
    const std::string& line = *spot.line;
    Json items = Json::array();
    // Moves the list out of `items`, so it may be called once, as the last act of a path. Where
    // nothing fits, the reply is an empty list, not null.
    auto result = [&]() { return Json{{"isIncomplete", false}, {"items", std::move(items)}}; };
    Span name;
    bool closed = false;
    if (spot.shape->kind == LineShape::Comment) return result();
    // Comes before the command checks because a %name% can stand in any parameter. The script's
    // own variables are offered first, then the built-in ones.
    if (VariableAt(line, spot.offset, name, closed)) {
        for (const std::string& variable : script.facts.variables)
            AddItem(items, variable, kItemVariable, "variable");
        AddEntries(items, kVariableHelp, kVariableHelpCount, kItemVariable);
        return result();
    }
    // A command word can be written on a blank line, on an existing word, or on a label line up to
    // the end of the label, where the text may yet become a command.
    bool wordPlace = spot.shape->kind == LineShape::Blank ||
                     (spot.command != nullptr && spot.place.onWord) ||
                     (spot.shape->kind == LineShape::Label && spot.offset <= spot.shape->label.end);
    // An adlib line that holds something but no command is the exception and gets no command
    // names.
    if (wordPlace &&
        !(spot.shape->adlib && spot.command == nullptr && spot.shape->kind != LineShape::Blank)) {
        for (int32_t id = 0; id < kCommandCount; ++id) {
            AddItem(items, SyntaxOf(id).displayName, kItemFunction, parvelc::SyntaxLine(id),
                    CommandHelp(id));
        }
        return result();
    }
    // The lines below use the id and the parameter number as indexes, so both must be 0 or more
    // from here on.
    if (spot.command == nullptr || spot.command->id < 0 || spot.place.param < 0) return result();
    const int32_t id = spot.command->id;
    const parvelc::ParamSyntax& param = SyntaxOf(id).params[spot.place.param];
    auto addWords = [&](const std::string& words) {
        // A choice of words, as the table lists them: "hide|min|max".
        size_t from = 0;
        // With "hide|min|max" the pieces start at 0, 5 and 9. The last one finds no bar and ends
        // at the size, 12; `from` then becomes 13 and the loop stops.
        while (from <= words.size()) {
            size_t bar = std::min(words.find('|', from), words.size());
            AddItem(items, words.substr(from, bar - from), kItemValue, param.name);
            from = bar + 1;
        }
    };
    if (NamesVariable(param)) {
        for (const std::string& variable : script.facts.variables)
            AddItem(items, variable, kItemVariable, "variable");
        AddEntries(items, kVariableHelp, kVariableHelpCount, kItemVariable);
        return result();
    }
    // Found by name: the names are the language's, the ids the table's.
    static const int32_t kMatchMode = FindCommand("SetTitleMatchMode");
    static const int32_t kRegRead = FindCommand("RegRead");
    static const int32_t kRegWrite = FindCommand("RegWrite");
    // This command and the registry types have value tables with explanations, so they are handled
    // before the plain word lists and the choice by kind. A name FindCommand does not know gives a
    // negative number, which no id here can equal.
    if (id == kMatchMode) {
        AddEntries(items, kMatchModeValues, kMatchModeValuesCount, kItemValue);
        return result();
    }
    if ((id == kRegRead || id == kRegWrite) && std::string(param.name) == "type") {
        AddEntries(items, kRegistryTypeValues, kRegistryTypeValuesCount, kItemValue);
        return result();
    }
    if (WordsOf(param) != nullptr) {
        addWords(WordsOf(param));
        return result();
    }
    switch (param.kind) {
        case ParamKind::Keys:
            // Key names are offered only inside braces; elsewhere in the keys the list stays
            // empty.
            if (KeyGroupAt(line, spot.command->params[size_t(spot.place.param)], spot.offset,
                           name)) {
                for (int32_t i = 0; i < kKeyNameCount; ++i) {
                    const KeyName* key = FindKeyName(KeyNameAt(i));
                    AddItem(items, KeyNameAt(i), kItemEnumMember, "Send key",
                            key ? KeyMarkdown(*key) : std::string());
                }
            }
            break;
        case ParamKind::Label: {
            std::set<std::string> offered;  // a name defined again is offered once
            for (const LabelSite& label : script.facts.labels) {
                // Compared by folded name, so spellings that fold alike count as one label; the
                // first definition gives the spelling and the line shown.
                if (!offered.insert(label.folded).second) continue;
                const std::string& text = script.lines[size_t(label.line)];
                AddItem(items, text.substr(label.name.start, label.name.end - label.name.start),
                        kItemReference, "label, line " + std::to_string(label.line + 1));
            }
            break;
        }
        case ParamKind::MsgBoxType:
            AddEntries(items, kBoxTypeValues, kBoxTypeValuesCount, kItemValue);
            break;
        case ParamKind::RootKey:
            AddEntries(items, kRootKeyValues, kRootKeyValuesCount, kItemValue);
            break;
        case ParamKind::Answer:
            // Starts at 1, so reply 0 is not offered as an answer.
            for (int reply = 1; reply < kMsgBoxReplyCount; ++reply)
                AddItem(items, MsgBoxReplyWord(reply), kItemValue, "message box answer");
            break;
        case ParamKind::OnOff:
            AddItem(items, "On", kItemValue, "turns it on");
            AddItem(items, "Off", kItemValue, "turns it off");
            break;
        case ParamKind::Flag:
            AddItem(items, "1", kItemValue, "on");
            AddItem(items, "0", kItemValue, "off");
            break;
        default:
            // Some parameters list their values in their own name, separated by bars; such a name
            // is split like a word list.
            if (std::string(param.name).find('|') != std::string::npos) addWords(param.name);
            break;
    }
    return result();
}

// Works from a jump and from the label line itself. Null comes back both when the cursor is on no
// label and when a jump names a label that no line defines.
Json LanguageServer::Definition(const std::string& uri, const OpenScript& script,
                                const Position& at) const {
    Spot spot = SpotOf(script, at);
    std::string folded;
    if (LabelNamedAt(script, at, spot, folded) == nullptr) return nullptr;
    const LabelSite* label = nullptr;
    // With several definitions of one name, the first in the list is the target.
    for (const LabelSite& site : script.facts.labels) {
        if (site.folded == folded) {
            label = &site;
            break;
        }
    }
    if (label == nullptr) return nullptr;
    return Location(uri, script, *label);
}

// Null means the cursor is on no label. A label without jumps gives an empty array instead, or
// just its definitions when these are asked for.
Json LanguageServer::References(const std::string& uri, const OpenScript& script,
                                const Position& at, bool withDeclaration) const {
    Spot spot = SpotOf(script, at);
    std::string folded;
    if (LabelNamedAt(script, at, spot, folded) == nullptr) return nullptr;
    Json locations = Json::array();
    if (withDeclaration) {
        for (const LabelSite& site : script.facts.labels)
            if (site.folded == folded) locations.push_back(Location(uri, script, site));
    }
    for (const LabelSite& site : script.facts.jumps)
        if (site.folded == folded) locations.push_back(Location(uri, script, site));
    return locations;
}

// Answers for the site under the cursor alone, and offers the name as it is spelled there, not in
// its folded form.
Json LanguageServer::PrepareRename(const OpenScript& script, const Position& at) const {
    Spot spot = SpotOf(script, at);
    std::string folded;
    const LabelSite* site = LabelNamedAt(script, at, spot, folded);
    if (site == nullptr) return nullptr;
    const std::string& line = script.lines[size_t(site->line)];
    return {{"range", RangeJson(site->line, line, site->name)},
            {"placeholder", line.substr(site->name.start, site->name.end - site->name.start)}};
}

Json LanguageServer::Rename(const std::string& uri, const OpenScript& script, const Position& at,
                            const std::string& newName) const {
    Spot spot = SpotOf(script, at);
    std::string folded;
    if (LabelNamedAt(script, at, spot, folded) == nullptr) return nullptr;
    // A name the label line and a Goto can both carry as written.
    bool fits = !newName.empty() && newName.find_first_of(",%\\;\r\n") == std::string::npos &&
                newName.front() != ' ' && newName.back() != ' ' && newName.front() != '\t' &&
                newName.back() != '\t' && newName.back() != ':' && newName.front() != ';' &&
                FindCommand((newName + ":").c_str()) < 0;
    // Refused are an empty name, one with a comma, percent sign, backslash, semicolon or line
    // break, one with a blank or tab at either end, one that ends in a colon, and one that
    // FindCommand takes for a command once a colon follows. The exception leaves this method, so
    // the caller has to turn it into an error reply.
    if (!fits) {
        throw std::invalid_argument("\"" + newName +
                                    "\" cannot be a label name: no commas, percent signs, "
                                    "backslashes or blanks at its ends");
    }
    Json edits = Json::array();
    auto add = [&](const LabelSite& site) {
        edits.push_back(
            {{"range", RangeJson(site.line, script.lines[size_t(site.line)], site.name)},
             {"newText", newName}});
    };
    // All definitions and jumps with the same folded name change together, since a site left out
    // would no longer belong to the label. The ranges all refer to the text as it was before the
    // first edit.
    for (const LabelSite& site : script.facts.labels)
        if (site.folded == folded) add(site);
    for (const LabelSite& site : script.facts.jumps)
        if (site.folded == folded) add(site);
    return {{"changes", {{uri, edits}}}};
}

Json LanguageServer::DocumentSymbols(const OpenScript& script) const {
    Json symbols = Json::array();
    auto symbol = [&](const LabelSite& site) {
        const std::string& line = script.lines[size_t(site.line)];
        // The symbol covers its whole line and the selection only the name, as the protocol wants
        // the selection to lie within the range.
        Json range = RangeJson(site.line, line, Span{0, line.size()});
        return Json{{"name", line.substr(site.name.start, site.name.end - site.name.start)},
                    {"kind", kSymbolFunction},
                    {"detail", "label"},
                    {"range", range},
                    {"selectionRange", RangeJson(site.line, line, site.name)}};
    };
    for (const LabelSite& site : script.facts.labels)
        symbols.push_back(symbol(site));
    for (size_t n = 0; n < script.facts.lines.size(); ++n) {
        if (script.facts.lines[n].kind != LineShape::AdlibHeader) continue;
        const std::string& header = script.lines[n];
        const int last = int(script.lines.size()) - 1;
        Json children = Json::array();
        // Labels of the adlib part are listed under the header's symbol, from a list of their own,
        // and not among the labels above.
        for (const LabelSite& site : script.facts.adlibLabels)
            children.push_back(symbol(site));
        // Runs from the header to the end of the last line, so the children lie inside it. A
        // header was found, so there is at least one line and `last` is not negative.
        Json range = {
            {"start", PositionJson({int(n), 0})},
            {"end", PositionJson({last, Utf16Length(script.lines[size_t(last)], 0,
                                                    script.lines[size_t(last)].size())})}};
        Span word = Trimmed(header, Span{0, header.size()});
        symbols.push_back({{"name", "[ADLIB]"},
                           {"kind", kSymbolNamespace},
                           {"detail", "adlib lines"},
                           {"range", range},
                           {"selectionRange", RangeJson(int(n), header, word)},
                           {"children", children}});
        // One header is enough: its range already reaches the end of the script.
        break;
    }
    return symbols;
}

// The blocks of If-commands: a line whose If-command carries the command
// "{" opens one, a line that begins with "}" closes it, and "} Else {",
// "Else {" and "} Else If..., {" close one and open the next. Each block
// folds from its opening line to the line above its "}".
Json LanguageServer::FoldingRanges(const OpenScript& script) const {
    // Asks for the whole word in any case: the text must end after it or go on with a blank, a tab
    // or "{", so a longer word that merely begins with Else does not count.
    auto isElse = [](const std::string& text, size_t at) {
        return text.size() >= at + 4 && Folded(text.substr(at, 4)) == "else" &&
               (text.size() == at + 4 || text[at + 4] == ' ' || text[at + 4] == '\t' ||
                text[at + 4] == '{');
    };
    Json ranges = Json::array();
    // The opening lines of blocks not yet closed, the innermost last. A block still open at the
    // end of the script gives no range.
    std::vector<int> open;
    for (size_t n = 0; n < script.lines.size(); ++n) {
        const LineShape& shape = script.facts.lines[n];
        // Adlib lines and lines without commands neither open nor close a block, so a brace in a
        // comment does not upset the pairing.
        if (shape.adlib || shape.kind != LineShape::Commands) continue;
        const std::string& line = script.lines[n];
        Span text = Trimmed(line, Span{0, line.size()});
        size_t at = text.start;
        if (line[at] == '}') {
            // A "}" with nothing open is passed over, but the rest of its line can still open a
            // block.
            if (!open.empty()) {
                if (int(n) - 1 > open.back())
                    ranges.push_back({{"startLine", open.back()}, {"endLine", int(n) - 1}});
                open.pop_back();
            }
            at = Trimmed(line, Span{at + 1, text.end}).start;
        }
        // Skipping Else leaves "{" from "} Else {", and the bare If-command from "} Else If...,
        // {".
        if (at < text.end && isElse(line, at)) at = Trimmed(line, Span{at + 4, text.end}).start;
        // What is left opens a block when it is "{" alone (after Else) or
        // an If-command whose carried command is "{".
        const std::string rest = line.substr(at, text.end - at);
        bool opens = rest == "{";
        if (!opens && !rest.empty() && rest.back() == '{') {
            // The remainder is parsed afresh, because the stored shape belongs to the whole line
            // with its "}" and Else. The spans used below therefore count from the start of
            // `rest`, not of `line`.
            LineShape restShape = ShapeOf(rest, false);
            const std::vector<CommandShape>& commands = restShape.commands;
            // A closing "{" alone proves nothing, as it may end an ordinary text. There must be a
            // second command, unknown by name, whose word is exactly "{".
            opens = commands.size() >= 2 && commands.back().id < 0 &&
                    rest.substr(commands.back().word.start,
                                commands.back().word.end - commands.back().word.start) == "{";
        }
        if (opens) open.push_back(int(n));
    }
    return ranges;
}

}  // namespace parvel_lsp
