// The language server in process: the request table (requests.json, the
// same one run_lsp_table.py sends to a server process), the message
// framing, the document positions, and the promise that the editor shows
// what parvelc --check says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lang/command_table.h"
#include "lang/registry_roots.h"
#include "tools/parvel_lsp/language_server.h"
#include "tools/parvel_lsp/message_reader.h"
#include "tools/parvel_lsp/reference_text.h"
#include "tools/parvelc/command_syntax.h"
#include "tools/parvelc/script_check.h"

namespace parvel_lsp {
namespace {

// Binary mode keeps line breaks as they are in the file. A file that cannot be opened gives an
// empty string and no failure of its own, so the callers check how much they got.
std::string ReadSource(const std::string& relative) {
    std::ifstream file(std::string(PARVEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The table's matching rules (see the table's "about").
void Match(const Json& expected, const Json& actual, const std::string& path,
           std::vector<std::string>& problems) {
    // An expected object with $has is a rule and not data: the actual value must be a string
    // holding that part, and other fields beside $has are not looked at.
    if (expected.is_object() && expected.contains("$has")) {
        std::string part = expected["$has"].get<std::string>();
        if (!actual.is_string() || actual.get<std::string>().find(part) == std::string::npos)
            problems.push_back(path + ": " + actual.dump() + " does not contain " + part);
        return;
    }
    // Both list rules share one loop. An object that has both keys is checked for $includes only.
    if (expected.is_object() &&
        (expected.contains("$includes") || expected.contains("$excludes"))) {
        bool include = expected.contains("$includes");
        if (!actual.is_array()) {
            problems.push_back(path + ": not a list");
            return;
        }
        for (const Json& want : expected[include ? "$includes" : "$excludes"]) {
            bool found = false;
            for (const Json& got : actual) {
                // Each trial match writes into a list of its own that is thrown away. An empty
                // list means the element matched; the mismatches of the other elements must not
                // reach the caller's problems.
                std::vector<std::string> ignored;
                Match(want, got, path, ignored);
                found = found || ignored.empty();
            }
            // One comparison serves both rules: $includes fails when nothing matched, $excludes
            // when something did.
            if (found != include)
                problems.push_back(path + (include ? ": no element matches " : ": one matches ") +
                                   want.dump());
        }
        return;
    }
    if (expected.is_object()) {
        if (!actual.is_object()) {
            problems.push_back(path + ": expected an object, got " + actual.dump().substr(0, 300));
            return;
        }
        // Only the expected fields are walked, so further fields in the actual object pass. An
        // expected empty object therefore accepts any object.
        for (auto field = expected.begin(); field != expected.end(); ++field) {
            if (!actual.contains(field.key()))
                problems.push_back(path + ": no field " + field.key());
            else
                Match(field.value(), actual[field.key()], path + "." + field.key(), problems);
        }
        return;
    }
    if (expected.is_array()) {
        // Lists, unlike objects, must agree in length and order. Returning here also keeps the
        // loop below from indexing past the end of a shorter actual list.
        if (!actual.is_array() || actual.size() != expected.size()) {
            problems.push_back(path + ": expected " + std::to_string(expected.size()) +
                               " elements, got " + actual.dump().substr(0, 600));
            return;
        }
        for (size_t i = 0; i < expected.size(); ++i)
            Match(expected[i], actual[i], path + "[" + std::to_string(i) + "]", problems);
        return;
    }
    // What is left are strings, numbers, booleans and null, which must be equal.
    if (expected != actual)
        problems.push_back(path + ": expected " + expected.dump() + ", got " + actual.dump());
}

// The three messages that start a session, in the order the protocol asks for: the initialize
// request, the initialized notification, then the document. Only the first has an id and so gets a
// response. The checker test takes the didOpen message by its index 2 and relies on the directory
// /work in the URI, so changes here must be carried over there.
Json Opening(const std::string& script) {
    return Json::array(
        {{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}},
         {{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}},
         {{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", "file:///work/test.aut"},
              {"languageId", "parvel"},
              {"version", 1},
              {"text", script}}}}}}});
}

// Each case talks to a server of its own, so no document or state passes from one to the next. The
// replies to all its messages are gathered in one list and compared at the end, so a missing,
// surplus or misplaced reply fails the case.
TEST(LanguageServerTable, EveryRequestGetsTheExpectedReplies) {
    Json table = Json::parse(ReadSource("tests/lsp/requests.json"));
    // Stops a table that lost its cases from passing with nothing tested.
    ASSERT_GT(table["cases"].size(), 10u);
    for (const Json& testCase : table["cases"]) {
        SCOPED_TRACE(testCase["name"].get<std::string>());
        LanguageServer server;
        Json expected = Json::array();
        std::vector<Json> received;
        for (const Json& message : testCase["messages"]) {
            // "$open" stands for the whole opening, and such a case must have a "script" field.
            // Any other message is wrapped in a list of one, so that the same loop sends both.
            Json messages =
                message == "$open" ? Opening(testCase["script"]) : Json::array({message});
            // The response to initialize is expected ahead of the table's own replies, so the
            // cases need not repeat it. The empty capabilities object matches whatever the server
            // offers.
            if (message == "$open")
                expected.push_back({{"id", 1}, {"result", {{"capabilities", Json::object()}}}});
            for (const Json& one : messages) {
                // Through the text, as a client's bytes arrive.
                for (const std::string& reply : server.Handle(one.dump()))
                    received.push_back(Json::parse(reply));
            }
        }
        for (const Json& reply : testCase["replies"])
            expected.push_back(reply);
        std::vector<std::string> problems;
        Match(expected, Json(received), "", problems);
        for (const std::string& problem : problems)
            ADD_FAILURE() << problem;
    }
}

// What the editor shows for a script is what parvelc --check says: the same
// diagnostics, in the same order, with the same texts and severities.
TEST(LanguageServer, PublishesExactlyTheCheckersDiagnostics) {
    // Every example of the reference, one after another, and lines with
    // mistakes of every kind the checker knows.
    std::string reference = ReadSource("docs/reference.md");
    std::string script;
    // The 10 added below is the length of the opening fence with its line break: three backquotes,
    // six letters and the newline. The search then goes on from the start of the example's text,
    // which finds the next opening fence.
    for (size_t at = reference.find("```parvel\n"); at != std::string::npos;
         at = reference.find("```parvel\n", at)) {
        at += 10;
        size_t end = reference.find("```", at);
        script += reference.substr(at, end - at);
    }
    script +=
        "Sleap, 1\nGoto, Nowhere\nSend, {ENTR}{\nFileDelete, C:\\temp\nSetEnv, a, 5%\n"
        "MsgBox, 99, t, x\nRegRead, v, REG_SZ, HKCU, Software, x\nIfMsgBox, MAYBE, Exit\n"
        "WinMove, a\nSleep, ten\nReturn\nEndRepeat\n";
    // The lines with mistakes come nowhere near this length, so the check fails when the reference
    // was not read or its fences changed.
    ASSERT_GT(script.size(), 5000u);
    LanguageServer server;
    for (const Json& message : Opening(script))
        server.HandleMessage(message);
    // The document is opened a second time, and the messages of this call alone are looked at. The
    // element is copied because the list it comes from is gone after this statement.
    Json open = Opening(script)[2];
    std::vector<Json> out = server.HandleMessage(open);
    ASSERT_EQ(out.size(), 1u);
    const Json& published = out[0]["params"]["diagnostics"];

    // The options must be those the server works with, or the two lists differ. The script
    // directory is that of the URI in Opening.
    parvelc::CheckOptions options;
    options.checkFileInstallSources = true;
    options.scriptDirectory = "/work";
    parvelc::CheckResult checked = parvelc::CheckScript(script, options);
    ASSERT_GT(checked.diagnostics.size(), 10u);
    ASSERT_EQ(published.size(), checked.diagnostics.size());
    // Indexed by the checker's severity. The protocol numbers error 1, warning 2 and information
    // 3, so the checker's 0 becomes 3 and its 2 becomes 1. A further severity needs an entry here,
    // or the index runs past the array.
    const int severities[] = {3, 2, 1};
    for (size_t i = 0; i < published.size(); ++i) {
        const parvelc::Diagnostic& d = checked.diagnostics[i];
        EXPECT_EQ(published[i]["message"], d.message);
        EXPECT_EQ(published[i]["severity"], severities[int(d.severity)]);
        EXPECT_EQ(published[i]["range"]["start"]["line"], d.line - 1);
        EXPECT_EQ(published[i]["range"]["start"]["character"], d.column - 1) << d.message;
    }
}

// The value sets come from the language's tables and the reference; every
// command has its reference text.
TEST(LanguageServer, HelpAndValuesAgreeWithTheLanguagesTables) {
    // The search goes from commands to help sections only; a section that belongs to no command is
    // not noticed here. Names are folded on both sides before they are compared.
    for (int32_t id = 0; id < kCommandCount; ++id) {
        bool found = false;
        for (int i = 0; i < kCommandHelpCount; ++i)
            found =
                found || Folded(kCommandHelp[i].name) == Folded(parvelc::SyntaxOf(id).displayName);
        EXPECT_TRUE(found) << parvelc::SyntaxOf(id).displayName
                           << " has no section in docs/reference.md";
    }
    // An exact count, so adding or removing a root key value means changing this line. The two
    // counts at the end are lower bounds and leave room for additions.
    ASSERT_EQ(kRootKeyValuesCount, 5);
    for (int i = 0; i < kRootKeyValuesCount; ++i)
        EXPECT_TRUE(IsRootKeyName(kRootKeyValues[i].name)) << kRootKeyValues[i].name;
    EXPECT_GE(kVariableHelpCount, 15);
    EXPECT_GE(kMatchModeValuesCount, 2);
}

struct FrameCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> bodies;  // "!" marks a frame reported as bad
};

// A bad header costs one "!", and reading resumes at the next frame, as in "no length", which
// gives "!" and then "z". The endless header must be reported once only, even though more bytes
// follow its refusal when it is fed byte by byte.
TEST(MessageReader, TakesFramesAsTheyArriveAndSkipsBadOnes) {
    const FrameCase cases[] = {
        {"one message", "Content-Length: 2\r\n\r\n{}", {"{}"}},
        {"two in one read, and a type header",
         "Content-Length: 1\r\nContent-Type: x\r\n\r\n1Content-Length: 1\r\n\r\n2",
         {"1", "2"}},
        {"the name in any case", "content-LENGTH:3\r\n\r\nabc", {"abc"}},
        {"an incomplete body waits", "Content-Length: 5\r\n\r\nabc", {}},
        {"no length", "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\nz", {"!", "z"}},
        {"a length that is no number",
         "Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\nz",
         {"!", "z"}},
        {"a length too large", "Content-Length: 99999999999\r\n\r\n", {"!"}},
        {"a line without a colon", "hello\r\n\r\nContent-Length: 1\r\n\r\nz", {"!", "z"}},
        {"blank lines between frames", "\r\n\r\nContent-Length: 1\r\n\r\nz", {"z"}},
        {"a header that never ends", std::string(kMaxHeaderBytes + 10, 'h'), {"!"}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Byte by byte and at once give the same frames.
        for (bool byByte : {false, true}) {
            MessageReader reader;
            std::vector<std::string> got;
            // One read can complete several frames, as the case with bodies "1" and "2" does, so
            // the reader is asked until it needs more. The error text is not compared.
            auto drain = [&]() {
                std::string body, error;
                for (;;) {
                    MessageReader::Result r = reader.Next(body, error);
                    if (r == MessageReader::Result::NeedMore) break;
                    got.push_back(r == MessageReader::Result::Message ? body : "!");
                }
            };
            if (byByte) {
                // Draining after each byte makes the reader stop and resume at every possible
                // split, inside a header name or between the bytes of a line break too.
                for (char ch : c.bytes) {
                    reader.Feed(&ch, 1);
                    drain();
                }
            } else {
                reader.Feed(c.bytes.data(), c.bytes.size());
                drain();
            }
            EXPECT_EQ(got, c.bodies) << (byByte ? "byte by byte" : "at once");
        }
    }
}

TEST(TextDocument, CountsUtf16UnitsAndEveryKindOfLineBreak) {
    // The breaks are CR LF, a lone CR and a lone LF, which makes four lines. The last starts at
    // byte 7 and has 8 bytes but 5 UTF-16 units: d is 1 byte, é 2, the clef 4 and x 1.
    TextDocument doc("a\r\nb\rc\nd\xC3\xA9\xF0\x9D\x84\x9Ex");
    ASSERT_EQ(doc.LineCount(), 4);
    EXPECT_EQ(doc.Line(1), "b");
    EXPECT_EQ(doc.Line(3), "d\xC3\xA9\xF0\x9D\x84\x9Ex");
    // d, é (1 unit), the clef (2 units), x.
    EXPECT_EQ(doc.OffsetOf({3, 2}), doc.LineStart(3) + 3);
    // Units 0 to 3 are d, é and the clef's pair, so unit 4 is x, behind 1 + 2 + 4 = 7 bytes.
    EXPECT_EQ(doc.OffsetOf({3, 4}), doc.LineStart(3) + 7);
    EXPECT_EQ(doc.OffsetOf({3, 3}), doc.LineStart(3) + 3);  // inside the pair: before it
    EXPECT_EQ(doc.OffsetOf({3, 99}), doc.Text().size());
    EXPECT_EQ(doc.OffsetOf({0, 99}), 1u);  // not past the line break
    EXPECT_EQ(doc.PositionOf(doc.LineStart(3) + 7).character, 4);
    doc.Replace({{0, 1}, {2, 0}}, "-");
    EXPECT_EQ(doc.Text(), "a-c\nd\xC3\xA9\xF0\x9D\x84\x9Ex");
    // Broken UTF-8 counts a unit a byte and never runs past the end.
    TextDocument broken("\xF0\x9D");
    // The first byte announces a sequence of four, but only two bytes are there.
    EXPECT_EQ(Utf16Length(broken.Text(), 0, 2), 2);
    EXPECT_EQ(broken.OffsetOf({0, 1}), 1u);
}

TEST(PathOfUri, DecodesFileUris) {
    EXPECT_EQ(PathOfUri("file:///home/me/a%20b.aut"), "/home/me/a b.aut");
    // The slash before a drive letter is dropped, while the path above keeps its leading one. A
    // URI of another scheme gives an empty path.
    EXPECT_EQ(PathOfUri("file:///c%3A/work/x.aut"), "c:/work/x.aut");
    EXPECT_EQ(PathOfUri("untitled:Untitled-1"), "");
}

}  // namespace
}  // namespace parvel_lsp
