// Fuzz target: the language server's input side. The input is what an
// editor might write to parvelc --lsp: bytes cut into reads of the sizes
// its first byte picks, framed or not, any JSON or none. The message
// reader takes them apart and the server answers every body: it must never
// crash, answer a request with something other than one result or one
// error, or take a frame's bytes for more or less than they are.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "tools/parvel_lsp/language_server.h"
#include "tools/parvel_lsp/message_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t chunk = size_t(data[0] % 64) + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    parvel_lsp::MessageReader reader;
    parvel_lsp::LanguageServer server;
    size_t fed = 0;
    size_t taken = 0;
    for (size_t at = 0; at < length && !server.Exited(); at += chunk) {
        size_t piece = length - at < chunk ? length - at : chunk;
        reader.Feed(bytes + at, piece);
        fed += piece;
        std::string body;
        std::string error;
        for (;;) {
            parvel_lsp::MessageReader::Result result = reader.Next(body, error);
            if (result == parvel_lsp::MessageReader::Result::NeedMore) break;
            if (result == parvel_lsp::MessageReader::Result::BadFrame) {
                if (error.empty()) abort();  // a bad frame always says why
                continue;
            }
            taken += body.size();
            for (const std::string& reply : server.Handle(body)) {
                parvel_lsp::Json parsed = parvel_lsp::Json::parse(reply, nullptr, false);
                if (parsed.is_discarded()) abort();  // every reply is JSON
                if (parsed.contains("id") && parsed.contains("result") == parsed.contains("error"))
                    abort();  // a reply holds a result or an error, not both, not none
            }
        }
        if (taken + reader.Pending() > fed) abort();
    }
    return 0;
}
