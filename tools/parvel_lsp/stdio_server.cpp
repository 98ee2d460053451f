// The language server on standard input and output.
#include <errno.h>
#include <stdio.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/parvel_lsp/language_server.h"
#include "tools/parvel_lsp/message_reader.h"

namespace parvel_lsp {
namespace {

// Whatever has arrived, at most `size` bytes; 0 at the end of the input.
long ReadSome(char* buffer, size_t size) {
#ifdef _WIN32
    return _read(0, buffer, unsigned(size));
#else
    ssize_t got;
    do {
        got = read(0, buffer, size);
    } while (got < 0 && errno == EINTR);
    return long(got);
#endif
}

void Send(const std::string& body) {
    std::string framed = FrameMessage(body);
    fwrite(framed.data(), 1, framed.size(), stdout);
}

}  // namespace

int ServeStandardStreams() {
#ifdef _WIN32
    // The frames count bytes: no CR LF translation either way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    LanguageServer server;
    MessageReader reader;
    static char buffer[65536];
    while (!server.Exited()) {
        long got = ReadSome(buffer, sizeof buffer);
        if (got <= 0) break;  // the editor went away
        reader.Feed(buffer, size_t(got));
        std::string body;
        std::string error;
        for (;;) {
            MessageReader::Result result = reader.Next(body, error);
            if (result == MessageReader::Result::NeedMore) break;
            if (result == MessageReader::Result::BadFrame) {
                Send(LanguageServer::FrameError(error));
                continue;
            }
            for (const std::string& reply : server.Handle(body))
                Send(reply);
            if (server.Exited()) break;
        }
        fflush(stdout);
    }
    return server.ExitCode();
}

}  // namespace parvel_lsp
