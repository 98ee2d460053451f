// The language server: answers the editor's requests about the scripts it
// has open, and sends the checker's diagnostics whenever one changes. It
// takes message bodies and gives back the bodies to send, so that the same
// object serves standard input and output (ServeStandardStreams) and the
// in-process tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/parvel_lsp/script_facts.h"
#include "tools/parvel_lsp/text_document.h"

namespace parvel_lsp {

using Json = nlohmann::json;

// A one-edit repair of a diagnostic, offered as a quick fix.
struct QuickFix {
    std::string title;
    Range range;
    std::string newText;
    Json diagnostic;
};

struct OpenScript {
    TextDocument document;
    std::vector<std::string> lines;
    ScriptFacts facts;
    std::vector<QuickFix> fixes;
    std::string directory;  // the file's directory; empty for an unsaved buffer
};

class LanguageServer {
  public:
    // Handles one message body; returns the bodies to send, in order.
    std::vector<std::string> Handle(const std::string& body);
    // The same for a parsed message.
    std::vector<Json> HandleMessage(const Json& message);
    // What to send for a message whose frame could not be read.
    static std::string FrameError(const std::string& why);

    bool Exited() const { return exited_; }
    // The process's exit code once Exited(): 0 after a shutdown request.
    int ExitCode() const { return shutdown_ ? 0 : 1; }
    const OpenScript* Script(const std::string& uri) const;

  private:
    // The result of a request; false for a method the server does not know.
    bool Request(const std::string& method, const Json& params, Json& result);
    void Notification(const std::string& method, const Json& params, std::vector<Json>& out);
    void Analyse(const std::string& uri, OpenScript& script, std::vector<Json>& out);
    OpenScript& ScriptOf(const Json& params);

    Json Hover(const OpenScript& script, const Position& at) const;
    Json SignatureHelp(const OpenScript& script, const Position& at) const;
    Json Completion(const OpenScript& script, const Position& at) const;
    Json Definition(const std::string& uri, const OpenScript& script, const Position& at) const;
    Json References(const std::string& uri, const OpenScript& script, const Position& at,
                    bool withDeclaration) const;
    Json PrepareRename(const OpenScript& script, const Position& at) const;
    Json Rename(const std::string& uri, const OpenScript& script, const Position& at,
                const std::string& newName) const;
    Json DocumentSymbols(const OpenScript& script) const;
    Json FoldingRanges(const OpenScript& script) const;
    Json CodeActions(const std::string& uri, const OpenScript& script, const Range& range) const;

    std::map<std::string, OpenScript> scripts_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
};

// The language server over standard input and output (binary on Windows)
// until the editor says exit or closes the input; returns the exit code.
int ServeStandardStreams();

// A file URI's path ("" for any other URI): file:///home/a.aut is
// /home/a.aut, file:///c%3A/x.aut is c:/x.aut.
std::string PathOfUri(const std::string& uri);

}  // namespace parvel_lsp
