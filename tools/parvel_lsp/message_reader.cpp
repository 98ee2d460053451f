// The message framing of the protocol.
#include "tools/parvel_lsp/message_reader.h"

#include <string.h>

namespace parvel_lsp {
namespace {

// Folds ASCII letters on both sides by hand, so the result doesn't depend on the locale; other
// bytes must match exactly.
bool EqualsNoCase(const std::string& a, const char* b) {
    // Equal lengths keep b[i] inside the literal throughout the loop.
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    // An all-blank text has to leave here, because substr() would throw with npos as its start.
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The Content-Length of a header block (without its closing empty line);
// false with `error` set when it has none or a wrong one.
bool ContentLength(const std::string& header, size_t& length, std::string& error) {
    bool found = false;
    size_t pos = 0;
    while (pos <= header.size()) {
        size_t end = header.find("\r\n", pos);
        // The last line has no CR LF of its own. Taking the block's end puts pos two past it,
        // which ends the loop: a lone 17-byte line gives end 17 and pos 19.
        if (end == std::string::npos) end = header.size();
        std::string line = header.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "a header line without a colon";
            return false;
        }
        // Other header fields are passed over, but they must still contain a colon to get this
        // far.
        if (!EqualsNoCase(Trimmed(line.substr(0, colon)), "content-length")) continue;
        std::string value = Trimmed(line.substr(colon + 1));
        // The digit test refuses signs, which stoull would accept, and twelve digits at most keep
        // stoull from throwing on overflow. The real size limit is tested after the loop.
        if (value.empty() || value.size() > 12 ||
            value.find_first_not_of("0123456789") != std::string::npos) {
            error = "Content-Length is not a number";
            return false;
        }
        length = size_t(std::stoull(value));
        found = true;
    }
    if (!found) {
        error = "a header without Content-Length";
        return false;
    }
    if (length > kMaxBodyBytes) {
        error = "Content-Length is larger than " + std::to_string(kMaxBodyBytes) + " bytes";
        return false;
    }
    return true;
}

}  // namespace

// The count must not exceed Pending(). Offsets into buffer_ taken before a call may be stale after
// it, since the erase shifts the unread bytes to the front.
void MessageReader::Drop(size_t count) {
    start_ += count;
    // Move the rest to the front once the read part is large.
    if (start_ > 65536 && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

// Callers repeat this until it returns NeedMore, as one feed can hold several messages. NeedMore
// leaves a complete header in the buffer, to be parsed again on the next call.
MessageReader::Result MessageReader::Next(std::string& body, std::string& error) {
    // Blank lines between messages are tolerated.
    while (start_ < buffer_.size() && (buffer_[start_] == '\r' || buffer_[start_] == '\n'))
        Drop(1);
    size_t end = buffer_.find("\r\n\r\n", start_);
    if (end == std::string::npos) {
        if (Pending() <= kMaxHeaderBytes) return Result::NeedMore;
        error = "a header longer than " + std::to_string(kMaxHeaderBytes) + " bytes";
        // Keep the last bytes: they may begin the next header.
        Drop(Pending() - 3);
        return Result::BadFrame;
    }
    if (end - start_ > kMaxHeaderBytes) {
        error = "a header longer than " + std::to_string(kMaxHeaderBytes) + " bytes";
        Drop(end + 4 - start_);
        return Result::BadFrame;
    }
    size_t length = 0;
    if (!ContentLength(buffer_.substr(start_, end - start_), length, error)) {
        // The header goes together with its four closing bytes. No usable body length is known, so
        // reading resumes directly after them.
        Drop(end + 4 - start_);
        return Result::BadFrame;
    }
    size_t bodyStart = end + 4;
    // The blank line was found, so bodyStart is at most the buffer's size and the subtraction
    // can't wrap.
    if (buffer_.size() - bodyStart < length) return Result::NeedMore;
    // The body is copied out before Drop, which may erase the bytes it lies in.
    body = buffer_.substr(bodyStart, length);
    Drop(bodyStart + length - start_);
    return Result::Message;
}

std::string FrameMessage(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace parvel_lsp
