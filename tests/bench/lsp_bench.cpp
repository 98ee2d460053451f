// The language server's speed on a long script: the diagnostics after a
// one-character change (the whole check runs again and every diagnostic is
// sent) and a completion, each through the server's text interface as an
// editor's messages arrive. The script is the reference's examples,
// repeated to 10,000 lines (docs/performance.md has the figures).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/parvel_lsp/language_server.h"

namespace {

using parvel_lsp::Json;

constexpr int kLines = 10000;
const char kUri[] = "file:///bench/long.aut";

std::string LongScript() {
    std::ifstream file(std::string(PARVEL_SOURCE_DIR) + "/docs/reference.md");
    std::stringstream text;
    text << file.rdbuf();
    std::string reference = text.str();
    std::string examples;
    for (size_t at = reference.find("```parvel\n"); at != std::string::npos;
         at = reference.find("```parvel\n", at)) {
        at += 10;
        size_t end = reference.find("```", at);
        std::string example = reference.substr(at, end - at);
        // An [ADLIB] section would take every line after it.
        if (example.find("[ADLIB]") == std::string::npos) examples += example;
    }
    std::string script;
    int lines = 0;
    while (lines < kLines) {
        for (size_t at = 0; at < examples.size() && lines < kLines; ++lines) {
            size_t end = examples.find('\n', at);
            script += examples.substr(at, end - at + 1);
            at = end + 1;
        }
    }
    return script;
}

struct OpenServer {
    parvel_lsp::LanguageServer server;
    int middle = kLines / 2;
    OpenServer() {
        server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
        Json open = {{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params",
                      {{"textDocument",
                        {{"uri", kUri},
                         {"languageId", "parvel"},
                         {"version", 1},
                         {"text", LongScript()}}}}}};
        server.Handle(open.dump());
        // A last line being typed: "Goto, ".
        Json change = {{"range",
                        {{"start", {{"line", kLines}, {"character", 0}}},
                         {"end", {{"line", kLines}, {"character", 0}}}}},
                       {"text", "Goto, "}};
        server.Handle(Json{{"jsonrpc", "2.0"},
                           {"method", "textDocument/didChange"},
                           {"params",
                            {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                             {"contentChanges", Json::array({change})}}}}
                          .dump());
    }
    // A completion request at `character` of the last line; the items sent.
    size_t Complete(benchmark::State& state, int character) {
        Json message = {{"jsonrpc", "2.0"},
                        {"id", 2},
                        {"method", "textDocument/completion"},
                        {"params",
                         {{"textDocument", {{"uri", kUri}}},
                          {"position", {{"line", kLines}, {"character", character}}}}}};
        const std::string body = message.dump();
        size_t items = 0;
        for (auto _ : state) {
            std::vector<std::string> out = server.Handle(body);
            state.PauseTiming();
            items = Json::parse(out.at(0))["result"]["items"].size();
            state.ResumeTiming();
        }
        return items;
    }
};

void BM_DiagnosticsAfterOneCharacterChange(benchmark::State& state) {
    OpenServer open;
    size_t diagnostics = 0;
    int version = 3;
    for (auto _ : state) {
        // Types a character at the start of a line in the middle, then the
        // next change takes it away again.
        bool insert = version % 2 == 0;
        Json change = {{"range",
                        {{"start", {{"line", open.middle}, {"character", 0}}},
                         {"end", {{"line", open.middle}, {"character", insert ? 0 : 1}}}}},
                       {"text", insert ? "x" : ""}};
        Json message = {{"jsonrpc", "2.0"},
                        {"method", "textDocument/didChange"},
                        {"params",
                         {{"textDocument", {{"uri", kUri}, {"version", version++}}},
                          {"contentChanges", Json::array({change})}}}};
        std::vector<std::string> out = open.server.Handle(message.dump());
        diagnostics = Json::parse(out.at(0))["params"]["diagnostics"].size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["lines"] = kLines;
    state.counters["diagnostics"] = double(diagnostics);
}
BENCHMARK(BM_DiagnosticsAfterOneCharacterChange)->Unit(benchmark::kMillisecond);

void BM_CompletionOfCommandNames(benchmark::State& state) {
    OpenServer open;
    state.counters["items"] = double(open.Complete(state, 2));
}
BENCHMARK(BM_CompletionOfCommandNames)->Unit(benchmark::kMillisecond);

void BM_CompletionOfLabels(benchmark::State& state) {
    OpenServer open;
    state.counters["items"] = double(open.Complete(state, 6));
}
BENCHMARK(BM_CompletionOfLabels)->Unit(benchmark::kMillisecond);

}  // namespace
