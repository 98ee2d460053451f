// The framing of the language server protocol: every message is a header
// block ("Content-Length: N", lines ended by CR LF, an empty line) and N
// bytes of JSON. MessageReader takes bytes as they arrive and hands out
// whole message bodies; a broken header is reported and skipped, so one bad
// message never stops the ones after it.
#pragma once

#include <stddef.h>

#include <string>

namespace parvel_lsp {

// The largest header block and body accepted; a client sends far less.
constexpr size_t kMaxHeaderBytes = 8192;
constexpr size_t kMaxBodyBytes = size_t(64) << 20;

class MessageReader {
  public:
    enum class Result {
        NeedMore,  // no whole message yet: feed more bytes
        Message,   // `body` holds one message body
        BadFrame,  // a header that cannot be read was skipped; `error` says why
    };

    void Feed(const char* bytes, size_t size) { buffer_.append(bytes, size); }
    // Takes the next message out of what was fed.
    Result Next(std::string& body, std::string& error);
    // Bytes fed and not yet taken.
    size_t Pending() const { return buffer_.size() - start_; }

  private:
    void Drop(size_t count);

    std::string buffer_;
    size_t start_ = 0;  // where the unread bytes begin
};

// Frames a body as a message: its header and the body.
std::string FrameMessage(const std::string& body);

}  // namespace parvel_lsp
