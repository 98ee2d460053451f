// The protocol side of the language server: the life cycle, the open
// documents and their changes, and the checker's diagnostics with their
// quick fixes.
#include "tools/parvel_lsp/language_server.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "parvel_version.h"
#include "tools/parvel_lsp/code_page_text.h"
#include "tools/parvelc/script_check.h"

namespace parvel_lsp {
namespace {

// JSON-RPC's error codes, and the protocol's own.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;

// A request whose parameters are wrong: answered with kInvalidParams.
const Json kNull = nullptr;

// Thrown by the field readers below and by ScriptOf. HandleMessage turns it into the error reply
// of a request and drops it for a notification, which has no id to answer.
struct BadParams : std::exception {
    explicit BadParams(std::string why) : message(std::move(why)) {}
    const char* what() const noexcept override { return message.c_str(); }
    std::string message;
};

// The id is null where the sender's id could not be read or was not acceptable.
Json ErrorReply(const Json& id, int code, const std::string& message) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json Reply(const Json& id, Json result) {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// The returned reference points into the object passed in, so that object must outlive it. The
// test has to come first: indexing a const Json with a key it lacks is undefined in nlohmann, and
// a value that is not an object has no keys at all.
const Json& Field(const Json& object, const char* name) {
    if (!object.is_object() || !object.contains(name))
        throw BadParams(std::string("the parameter \"") + name + "\" is missing");
    return object[name];
}

std::string StringField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_string()) throw BadParams(std::string("\"") + name + "\" is not a string");
    return value.get<std::string>();
}

// Clamps instead of refusing: -5 becomes 0 and 5000000000 becomes 1073741824 (1 << 30), so the
// result fits an int with room to add to it. A fraction such as 1.5 is not an integer to nlohmann
// and throws.
int IntField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_number_integer())
        throw BadParams(std::string("\"") + name + "\" is not a number");
    long long number = value.get<long long>();
    return int(std::max<long long>(0, std::min<long long>(number, 1 << 30)));
}

Position PositionField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    return Position{IntField(value, "line"), IntField(value, "character")};
}

Range RangeField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    return Range{PositionField(value, "start"), PositionField(value, "end")};
}

// The value of one hex digit, or -1 for any other character, which is how PathOfUri tells an
// escape from a plain percent sign.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Quoted(char c) { return std::string("\"") + c + "\""; }

// The quick fix a diagnostic's own words give, where one edit makes it:
// the line it writes out ("missing comma? write ..."), the name it
// suggests ("did you mean ...?"), the backslash it asks for
// ("write \\ ..." before a backslash, a comma or a percent sign), or a
// character in braces ("{!}", "{{}") in place of the one it points at.
bool FixFor(const parvelc::Diagnostic& d, const std::string& line, const LineShape& shape,
            size_t start, size_t end, QuickFix& fix) {
    const std::string& message = d.message;
    // A diagnostic at or past the line's end gives '\0', which matches none of the character tests
    // below.
    const char here = start < line.size() ? line[start] : '\0';
    // "missing comma? write "Sleep, 100"": the line's start, rewritten.
    size_t write = message.find("missing comma? write \"");
    // The edit replaces the whole marked range, so it needs an end column the checker gave, not
    // the word Analyse falls back on.
    if (write != std::string::npos && d.endColumn > d.column && message.back() == '"') {
        // 22 is the length of the searched text, its opening quote included. For the example
        // above, the message is 33 characters long, so substr(22, 33 - 1 - 22) takes the 10
        // characters of "Sleep, 100" and leaves the closing quote out.
        write += 22;
        fix.title = "Insert the missing comma";
        fix.newText = message.substr(write, message.size() - 1 - write);
        fix.range.start.character = Utf16Length(line, 0, start);
        fix.range.end.character = Utf16Length(line, 0, end);
        return true;
    }
    size_t mean = message.find("did you mean ");
    if (mean != std::string::npos) {
        // 13 is the length of "did you mean ". The suggestion is taken to run to the end of the
        // message, less a final question mark and one pair of quotes around it.
        std::string suggestion = message.substr(mean + 13);
        if (!suggestion.empty() && suggestion.back() == '?') suggestion.pop_back();
        if (suggestion.size() >= 2 && suggestion.front() == '"' && suggestion.back() == '"')
            suggestion = suggestion.substr(1, suggestion.size() - 2);
        // Also guards the front() call below, which needs at least one character.
        if (suggestion.empty()) return false;
        Span span;
        if (suggestion.front() == '{' && here == '{') {
            // A key name: only the name inside the braces changes.
            size_t close = line.find_first_of(" }", start + 1);
            if (close == std::string::npos) return false;
            // Drops the suggestion's own braces, since those in the line stay. For {Entr 5} with
            // the suggestion {Enter}, the span covers "Entr" and the edit gives {Enter 5}, with
            // the count kept.
            suggestion = suggestion.substr(1, suggestion.size() - 2);
            span = Span{start + 1, close};
        } else {
            Place place = PlaceOf(shape, start);
            // A negative command index means the column belongs to no command, so there is nothing
            // to replace. Otherwise the suggestion replaces the command's word or the whole
            // trimmed parameter, even if the diagnostic marks a smaller part.
            if (place.command < 0) return false;
            const CommandShape& command = shape.commands[size_t(place.command)];
            span = place.onWord ? command.word : Trimmed(line, command.params[size_t(place.param)]);
        }
        fix.title = "Change to " + suggestion;
        fix.newText = suggestion;
        // Spans are byte offsets into the line, while the protocol counts UTF-16 units. Only the
        // characters are set in this function; Analyse fills in both line numbers afterwards.
        fix.range.start.character = Utf16Length(line, 0, span.start);
        fix.range.end.character = Utf16Length(line, 0, span.end);
        return true;
    }
    // The message must name the same character that stands in the line: for a percent sign it has
    // to contain write \% before the fix is offered.
    if ((here == '\\' || here == '%' || here == ',') &&
        message.find(std::string("write \\") + here) != std::string::npos) {
        fix.title = "Insert a backslash before " + Quoted(here);
        fix.newText = "\\";
        // Start and end are equal, so the edit inserts and replaces nothing.
        fix.range.start.character = fix.range.end.character = Utf16Length(line, 0, start);
        return true;
    }
    if (here != '\0' && std::string("!+^#{").find(here) != std::string::npos &&
        message.find(std::string("{") + here + "}") != std::string::npos) {
        fix.title = std::string("Write {") + here + "}";
        fix.newText = std::string("{") + here + "}";
        fix.range.start.character = Utf16Length(line, 0, start);
        // The five characters tested above are ASCII, so each is one UTF-16 unit wide.
        fix.range.end.character = fix.range.start.character + 1;
        return true;
    }
    return false;
}

}  // namespace

// Each escape yields one byte, so a UTF-8 letter written as %C3%A9 comes out as its two bytes.
// Decoding is done in one pass: %2541 becomes %41 and is not decoded again. An incomplete or
// malformed escape is kept as it stands.
std::string PathOfUri(const std::string& uri) {
    if (uri.compare(0, 7, "file://") != 0) return std::string();
    std::string path;
    for (size_t i = 7; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
            HexValue(uri[i + 2]) >= 0) {
            // For %3A this is 3 * 16 + 10 = 58, the colon.
            path += char(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // file:///c:/x names the drive, file://host/x a share; keep /x as it is.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
    return path;
}

std::string LanguageServer::FrameError(const std::string& why) {
    return ErrorReply(nullptr, kParseError, "the message could not be read: " + why).dump();
}

// Null if the document is not open. The pointer leads into the map, so it holds until didClose
// erases that entry; opening other documents does not move it.
const OpenScript* LanguageServer::Script(const std::string& uri) const {
    auto found = scripts_.find(uri);
    return found == scripts_.end() ? nullptr : &found->second;
}

std::vector<std::string> LanguageServer::Handle(const std::string& body) {
    std::vector<std::string> out;
    Json message = Json::parse(body, nullptr, false);
    if (message.is_discarded()) {
        out.push_back(ErrorReply(nullptr, kParseError, "the message is not JSON").dump());
        return out;
    }
    // The replace handler writes U+FFFD for bytes that are not valid UTF-8. By default dump would
    // throw on them, outside the try block of HandleMessage, and the reply would be lost.
    for (const Json& reply : HandleMessage(message))
        out.push_back(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
    return out;
}

std::vector<Json> LanguageServer::HandleMessage(const Json& message) {
    std::vector<Json> out;
    if (message.is_array()) {
        out.push_back(ErrorReply(nullptr, kInvalidRequest, "batches are not supported"));
        return out;
    }
    if (!message.is_object()) {
        out.push_back(ErrorReply(nullptr, kInvalidRequest, "a message is a JSON object"));
        return out;
    }
    // The presence of an id separates a request from a notification. An id that is present but
    // null still counts as a request and is answered with a null id.
    const bool hasId = message.contains("id");
    // Looked at before it is copied: an id may nest arbitrarily deep.
    const Json& idField = hasId ? message["id"] : kNull;
    if (!idField.is_string() && !idField.is_number_integer() && !idField.is_null()) {
        out.push_back(
            ErrorReply(nullptr, kInvalidRequest, "the id is neither a number nor a string"));
        return out;
    }
    // The id is now known to be a string, an integer or null, so copying it cannot recurse.
    const Json id = idField;
    if (!message.contains("method")) {
        // A reply to a request of ours: the server sends none that need one.
        if (!hasId)
            out.push_back(ErrorReply(nullptr, kInvalidRequest, "a message without a method"));
        return out;
    }
    if (!message["method"].is_string()) {
        out.push_back(ErrorReply(id, kInvalidRequest, "the method is not a string"));
        return out;
    }
    const std::string method = message["method"].get<std::string>();
    // Taken by reference: a message may nest deeper than a copy should recurse.
    static const Json kNoParams = Json::object();
    // A message without params gets an empty object, so a method that needs a field reports it as
    // missing in the usual way.
    const Json& params = message.contains("params") ? message["params"] : kNoParams;
    // The specific handlers must stand before the one for std::exception, their common base, or
    // their errors would be reported as internal ones. Every handler checks hasId, because a
    // notification gets no reply even when it fails.
    try {
        // Notifications go past the life-cycle tests below, because exit has to work in any state;
        // Notification makes its own test for the others.
        if (!hasId) {
            Notification(method, params, out);
            return out;
        }
        if (shutdown_) {
            out.push_back(ErrorReply(id, kInvalidRequest, "the server is shutting down"));
        } else if (!initialized_ && method != "initialize") {
            out.push_back(ErrorReply(id, kServerNotInitialized, "initialize comes first"));
        } else {
            Json result;
            if (Request(method, params, result))
                out.insert(out.begin(), Reply(id, std::move(result)));
            else
                out.push_back(ErrorReply(id, kMethodNotFound, "no method " + method));
        }
    } catch (const BadParams& bad) {
        if (hasId) out.push_back(ErrorReply(id, kInvalidParams, bad.message));
    } catch (const Json::exception& bad) {
        if (hasId) out.push_back(ErrorReply(id, kInvalidParams, bad.what()));
    } catch (const std::invalid_argument& bad) {
        if (hasId) out.push_back(ErrorReply(id, kInvalidParams, bad.what()));
    } catch (const std::exception& bad) {
        if (hasId) out.push_back(ErrorReply(id, kInternalError, bad.what()));
    }
    return out;
}

// Looks the document up without creating it, so a request for an unknown URI is an error and
// leaves no empty entry behind. The reference is valid until the entry is erased.
OpenScript& LanguageServer::ScriptOf(const Json& params) {
    std::string uri = StringField(Field(params, "textDocument"), "uri");
    auto found = scripts_.find(uri);
    if (found == scripts_.end()) throw BadParams("the document " + uri + " is not open");
    return found->second;
}

bool LanguageServer::Request(const std::string& method, const Json& params, Json& result) {
    if (method == "initialize") {
        initialized_ = true;
        // The capabilities must agree with the handlers below. A change value of 2 asks the editor
        // for incremental edits, which didChange applies by range, and utf-16 is the unit that
        // Utf16Length produces for the ranges sent out.
        Json capabilities = {
            {"textDocumentSync",
             {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {",", "{", "%", " "}}}},
            {"signatureHelpProvider",
             {{"triggerCharacters", {","}}, {"retriggerCharacters", {",", " "}}}},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"renameProvider", {{"prepareProvider", true}}},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"positionEncoding", "utf-16"},
        };
        result = Json{{"capabilities", capabilities},
                      {"serverInfo", {{"name", "parvelc"}, {"version", PARVEL_VERSION}}}};
        return true;
    }
    // Only sets the flag: the open scripts stay, later requests are refused, and ExitCode gives 0
    // instead of 1 once exit arrives.
    if (method == "shutdown") {
        shutdown_ = true;
        result = nullptr;
        return true;
    }
    if (method == "textDocument/documentSymbol") {
        result = DocumentSymbols(ScriptOf(params));
        return true;
    }
    if (method == "textDocument/foldingRange") {
        result = FoldingRanges(ScriptOf(params));
        return true;
    }
    const bool atPosition =
        method == "textDocument/hover" || method == "textDocument/signatureHelp" ||
        method == "textDocument/completion" || method == "textDocument/definition" ||
        method == "textDocument/references" || method == "textDocument/prepareRename" ||
        method == "textDocument/rename";
    if (method == "textDocument/codeAction") {
        const OpenScript& script = ScriptOf(params);
        result = CodeActions(StringField(Field(params, "textDocument"), "uri"), script,
                             RangeField(params, "range"));
        return true;
    }
    // Unknown methods leave here before their parameters are read, so they are reported as unknown
    // and not as badly called. The last else of the chain below takes whatever remains as rename,
    // so a method added to atPosition needs its own branch there.
    if (!atPosition) return false;
    const OpenScript& script = ScriptOf(params);
    const std::string uri = StringField(Field(params, "textDocument"), "uri");
    const Position at = PositionField(params, "position");
    if (method == "textDocument/hover") {
        result = Hover(script, at);
    } else if (method == "textDocument/signatureHelp") {
        result = SignatureHelp(script, at);
    } else if (method == "textDocument/completion") {
        result = Completion(script, at);
    } else if (method == "textDocument/definition") {
        result = Definition(uri, script, at);
    } else if (method == "textDocument/references") {
        // Declarations are included unless the context holds a boolean that says otherwise; a
        // missing or oddly typed value is not an error.
        bool withDeclaration = true;
        const Json* context = params.contains("context") ? &params["context"] : nullptr;
        if (context != nullptr && context->is_object() && context->contains("includeDeclaration") &&
            (*context)["includeDeclaration"].is_boolean())
            withDeclaration = (*context)["includeDeclaration"].get<bool>();
        result = References(uri, script, at, withDeclaration);
    } else if (method == "textDocument/prepareRename") {
        result = PrepareRename(script, at);
    } else {
        result = Rename(uri, script, at, StringField(params, "newName"));
    }
    return true;
}

void LanguageServer::Notification(const std::string& method, const Json& params,
                                  std::vector<Json>& out) {
    if (method == "exit") {
        exited_ = true;
        return;
    }
    // Before initialize and after shutdown, everything but exit is dropped silently.
    if (!initialized_ || shutdown_) return;
    if (method == "textDocument/didOpen") {
        const Json& document = Field(params, "textDocument");
        std::string uri = StringField(document, "uri");
        // Creates the entry, or reuses the one already there, whose text is then replaced.
        OpenScript& script = scripts_[uri];
        script.document.SetText(StringField(document, "text"));
        std::string path = PathOfUri(uri);
        size_t slash = path.find_last_of("/\\");
        script.directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
        Analyse(uri, script, out);
    } else if (method == "textDocument/didChange") {
        OpenScript& script = ScriptOf(params);
        const Json& changes = Field(params, "contentChanges");
        if (!changes.is_array()) throw BadParams("contentChanges is not a list");
        // The order matters: each range refers to the text as the changes before it left it. A
        // change without a range carries the whole new text. The analysis waits until all are
        // applied, so the diagnostics describe the final text.
        for (const Json& change : changes) {
            std::string text = StringField(change, "text");
            if (change.contains("range"))
                script.document.Replace(RangeField(change, "range"), text);
            else
                script.document.SetText(std::move(text));
        }
        Analyse(StringField(Field(params, "textDocument"), "uri"), script, out);
    } else if (method == "textDocument/didSave") {
        // The files beside it may have changed: its FileInstall sources.
        Analyse(StringField(Field(params, "textDocument"), "uri"), ScriptOf(params), out);
    } else if (method == "textDocument/didClose") {
        std::string uri = StringField(Field(params, "textDocument"), "uri");
        scripts_.erase(uri);
        // The editor keeps the diagnostics it was last sent for a URI, so an empty list is needed
        // to clear them.
        out.push_back(Json{{"jsonrpc", "2.0"},
                           {"method", "textDocument/publishDiagnostics"},
                           {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    }
    // Every other notification ($/cancelRequest, ...) asks nothing of us.
}

// Rebuilds everything derived from the text, in order of need: the lines, the facts taken from
// them, then the fixes, which use both. It must run after each change of the document, since the
// requests answer from these stored results.
void LanguageServer::Analyse(const std::string& uri, OpenScript& script, std::vector<Json>& out) {
    const TextDocument& document = script.document;
    script.lines.clear();
    for (int line = 0; line < document.LineCount(); ++line)
        script.lines.push_back(document.Line(line));
    script.facts = FactsOf(script.lines);

    // The check parvelc --check makes of the saved file.
    parvelc::CheckOptions options;
    options.checkFileInstallSources = !script.directory.empty();
    options.scriptDirectory = script.directory;
    parvelc::CheckResult result = parvelc::CheckScript(document.Text(), options);

    // Indexed by the numeric value of the checker's severity, so this order must follow that enum.
    // The entries are the protocol's numbers, where 1 is an error and 3 is information.
    static const int kSeverities[] = {3, 2, 1};  // note, warning, error
    Json diagnostics = Json::array();
    script.fixes.clear();
    for (parvelc::Diagnostic& d : result.diagnostics) {
        // The messages quote the stored text; a converted one is 1252.
        if (result.converted) d.message = Utf8FromWindows1252(d.message);
        // The checker counts lines and columns from 1, the protocol from 0. A line of 0 is put on
        // the first line, and one past the end is treated as empty text.
        const int line = std::max(0, d.line - 1);
        const std::string text = line < document.LineCount() ? script.lines[size_t(line)] : "";
        // Three units meet here: the checker's columns count characters, the line is indexed by
        // bytes, and the range sent counts UTF-16 units. In "é, 100", column 4 is the digit 1:
        // three characters precede it, which is byte offset 4 but UTF-16 offset 3.
        const size_t start = ByteOffsetOfCharacters(text, std::max(0, d.column - 1));
        size_t end = start;
        if (d.endColumn > d.column) {
            // The end column is exclusive: columns 1 to 6 give the offsets 0 and 5, which mark
            // five characters.
            end = ByteOffsetOfCharacters(text, d.endColumn - 1);
        } else {
            // The word at the column.
            while (end < text.size() && text[end] != ',' && text[end] != ' ' && text[end] != '\t')
                ++end;
            // On a comma or a blank the word is empty, so that one character is marked instead. At
            // the end of the line the range stays empty.
            if (end == start && end < text.size()) end = ByteOffsetOfCharacters(text, d.column);
        }
        Range range{Position{line, Utf16Length(text, 0, start)},
                    Position{line, Utf16Length(text, 0, end)}};
        Json diagnostic = {
            {"range",
             {{"start", {{"line", range.start.line}, {"character", range.start.character}}},
              {"end", {{"line", range.end.line}, {"character", range.end.character}}}}},
            {"severity", kSeverities[int(d.severity)]},
            {"source", "parvelc"},
            {"message", d.message},
        };
        QuickFix fix;
        if (line < int(script.facts.lines.size()) &&
            FixFor(d, text, script.facts.lines[size_t(line)], start, end, fix)) {
            fix.range.start.line = fix.range.end.line = line;
            // A copy, taken before the diagnostic is moved into the list below. CodeActions sends
            // it back so that the editor can tie the fix to its diagnostic.
            fix.diagnostic = diagnostic;
            script.fixes.push_back(fix);
        }
        diagnostics.push_back(std::move(diagnostic));
    }
    // Sent even when the list is empty, because that is what removes the marks of problems since
    // solved.
    out.push_back(Json{{"jsonrpc", "2.0"},
                       {"method", "textDocument/publishDiagnostics"},
                       {"params", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}}}});
}

Json LanguageServer::CodeActions(const std::string& uri, const OpenScript& script,
                                 const Range& range) const {
    // Compares lines first, then characters. With the two tests below, touching ends count as a
    // match: a fix on characters 4 to 9 is offered with the cursor at 9 on that line, but not at
    // 10.
    auto before = [](const Position& a, const Position& b) {
        return a.line != b.line ? a.line < b.line : a.character < b.character;
    };
    Json actions = Json::array();
    for (const QuickFix& fix : script.fixes) {
        // Fixes whose diagnostic touches the range asked about.
        if (before(fix.range.end, range.start) || before(range.end, fix.range.start)) continue;
        Json edit = {
            {"range",
             {{"start", {{"line", fix.range.start.line}, {"character", fix.range.start.character}}},
              {"end", {{"line", fix.range.end.line}, {"character", fix.range.end.character}}}}},
            {"newText", fix.newText}};
        // Json::array is spelled out because nlohmann reads nested braces as an object or an array
        // by their contents, and the protocol wants lists here even for one element.
        actions.push_back({{"title", fix.title},
                           {"kind", "quickfix"},
                           {"isPreferred", true},
                           {"diagnostics", Json::array({fix.diagnostic})},
                           {"edit", {{"changes", {{uri, Json::array({edit})}}}}}});
    }
    return actions;
}

}  // namespace parvel_lsp
