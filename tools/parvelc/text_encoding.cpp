// Script text conversion. The code pages are the system's own: iconv on
// Linux, the Windows conversion calls on Windows.
#include "tools/parvelc/text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace parvelc {
namespace {

// Turns script text into the bytes to store. EncodeScript drops the mark, walks the text once with
// DecodeUtf8At to find out what it is, and walks it again when there are UTF-8 characters to
// convert, sending the multi-byte ones through ToCodePage. That function has one body for Windows
// and one for iconv, with the same contract. IsKnownEncoding must accept an encoding name before
// EncodeScript gets it: it holds the name to digits, and std::stoul in the Windows body throws on
// a name that has none.
bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Converts one character; false when the code page has no place for it.
#ifdef _WIN32
bool ToCodePage(const std::string& codePage, uint32_t codePoint, std::string& out) {
    wchar_t wide[2];
    int units = 1;
    if (codePoint >= 0x10000) {
        // Characters beyond 0xFFFF need a surrogate pair: U+1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        wide[0] = wchar_t(0xD800 + ((codePoint - 0x10000) >> 10));
        wide[1] = wchar_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        units = 2;
    } else {
        wide[0] = wchar_t(codePoint);
    }
    char bytes[8];
    BOOL usedDefault = FALSE;
    // Without WC_NO_BEST_FIT_CHARS Windows would put in a look-alike character and leave
    // usedDefault clear, so the misfit would go unreported.
    int got = WideCharToMultiByte(UINT(std::stoul(codePage)), WC_NO_BEST_FIT_CHARS, wide, units,
                                  bytes, sizeof bytes, nullptr, &usedDefault);
    if (got <= 0 || usedDefault) return false;
    out.append(bytes, size_t(got));
    return true;
}
#else
bool ToCodePage(const std::string& codePage, uint32_t codePoint, std::string& out) {
    iconv_t converter = iconv_open(("CP" + codePage).c_str(), "UTF-32LE");
    if (converter == iconv_t(-1)) return false;
    // The bytes are laid out low end first to match "UTF-32LE" whatever the host's byte order:
    // U+20AC becomes AC 20 00 00.
    char in[4] = {char(codePoint), char(codePoint >> 8), char(codePoint >> 16),
                  char(codePoint >> 24)};
    char bytes[8];
    char* inAt = in;
    size_t inLeft = sizeof in;
    char* outAt = bytes;
    size_t outLeft = sizeof bytes;
    size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (done == size_t(-1) || inLeft != 0) return false;
    out.append(bytes, sizeof bytes - outLeft);
    return true;
}
#endif

}  // namespace

bool IsKnownEncoding(const std::string& name) {
    if (name == kRawEncoding) return true;
    if (!AllDigits(name)) return false;
    std::string probe;
    // The trial also refuses code pages that are not ASCII-compatible, such as EBCDIC ones, where
    // 'A' is 0xC1. EncodeScript relies on this, since it copies ASCII characters without
    // converting them.
    return ToCodePage(name, 'A', probe) && probe == "A";
}

// `offset` must lie inside the text. Failure shows as a length of 0, not in the returned value,
// because 0 is also a valid NUL character. E2 82 AC runs through 0x2 and 0x82 to 0x20AC, with
// length 3.
uint32_t DecodeUtf8At(const std::string& text, size_t offset, size_t* length) {
    const uint8_t first = uint8_t(text[offset]);
    *length = 0;
    size_t size;
    uint32_t value;
    uint32_t least;
    if (first < 0x80) {
        *length = 1;
        return first;
    }
    if ((first & 0xE0) == 0xC0) {
        size = 2, value = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        size = 3, value = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        size = 4, value = first & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (offset + size > text.size()) return 0;
    for (size_t i = 1; i < size; ++i) {
        uint8_t byte = uint8_t(text[offset + i]);
        if (!IsContinuation(byte)) return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *length = size;
    return value;
}

EncodedScript EncodeScript(const std::string& bytes, const std::string& encoding) {
    EncodedScript result;
    size_t start = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        result.bomDropped = true;
        start = 3;
    }
    const std::string text = bytes.substr(start);
    bool ascii = true;
    bool utf8 = true;
    for (size_t at = 0; at < text.size();) {
        size_t length;
        DecodeUtf8At(text, at, &length);
        if (length == 0) {
            utf8 = false;
            break;
        }
        if (length > 1) ascii = false;
        at += length;
    }
    result.kind = ascii ? ScriptText::Ascii : utf8 ? ScriptText::Utf8 : ScriptText::Unknown;
    // The kind is Utf8 only if the whole text decoded, so in the loop below `length` is at least 1
    // and `at` moves on.
    if (result.kind != ScriptText::Utf8 || encoding == kRawEncoding) {
        result.text = text;
        return result;
    }
    result.converted = true;
    int line = 1;
    int column = 1;
    for (size_t at = 0; at < text.size();) {
        size_t length;
        uint32_t codePoint = DecodeUtf8At(text, at, &length);
        if (length == 1) {
            result.text += text[at];
        } else if (!ToCodePage(encoding, codePoint, result.text)) {
            result.unfit.push_back({line, column, codePoint});
            result.text += '?';
        }
        bool crBeforeLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        if ((text[at] == '\r' && !crBeforeLf) || text[at] == '\n') {
            ++line;
            column = 1;
        } else if (!crBeforeLf) {
            ++column;
        }
        at += length;
    }
    return result;
}

}  // namespace parvelc
