// Script text conversion. The code pages are the system's own: iconv on
// Linux, the Windows conversion calls on Windows.
#include "tools/parvelc/text_encoding.h"

#include <algorithm>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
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

// Converts characters into one code page, a character at a time: the
// system's converter is opened once for the whole text.
class CodePageWriter {
  public:
    explicit CodePageWriter(const std::string& codePage);
    ~CodePageWriter();
    CodePageWriter(const CodePageWriter&) = delete;
    CodePageWriter& operator=(const CodePageWriter&) = delete;
    // Puts the bytes of `codePoint` into `bytes` (room for 8) and their
    // number into `*size`; false when the code page has no place for it.
    bool Convert(uint32_t codePoint, char* bytes, size_t* size);

  private:
#ifdef _WIN32
    UINT page_;
#else
    iconv_t converter_;
#endif
};

#ifdef _WIN32
CodePageWriter::CodePageWriter(const std::string& codePage) : page_(UINT(std::stoul(codePage))) {}
CodePageWriter::~CodePageWriter() {}
bool CodePageWriter::Convert(uint32_t codePoint, char* bytes, size_t* size) {
    wchar_t wide[2];
    int units = 1;
    if (codePoint >= 0x10000) {
        wide[0] = wchar_t(0xD800 + ((codePoint - 0x10000) >> 10));
        wide[1] = wchar_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        units = 2;
    } else {
        wide[0] = wchar_t(codePoint);
    }
    BOOL usedDefault = FALSE;
    int got = WideCharToMultiByte(page_, WC_NO_BEST_FIT_CHARS, wide, units, bytes, 8, nullptr,
                                  &usedDefault);
    if (got <= 0 || usedDefault) return false;
    *size = size_t(got);
    return true;
}
#else
CodePageWriter::CodePageWriter(const std::string& codePage)
    : converter_(iconv_open(("CP" + codePage).c_str(), "UTF-32LE")) {}
CodePageWriter::~CodePageWriter() {
    if (converter_ != iconv_t(-1)) iconv_close(converter_);
}
bool CodePageWriter::Convert(uint32_t codePoint, char* bytes, size_t* size) {
    if (converter_ == iconv_t(-1)) return false;
    // Each character from the converter's first state, as if it were the
    // only one.
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char in[4] = {char(codePoint), char(codePoint >> 8), char(codePoint >> 16),
                  char(codePoint >> 24)};
    char* inAt = in;
    size_t inLeft = sizeof in;
    char* outAt = bytes;
    size_t outLeft = 8;
    size_t done = iconv(converter_, &inAt, &inLeft, &outAt, &outLeft);
    if (done == size_t(-1) || inLeft != 0) return false;
    *size = 8 - outLeft;
    return true;
}
#endif

bool IsDoubleByteLead(unsigned codePage, uint8_t byte) {
    if (codePage == 932) return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return byte >= 0x81 && byte <= 0xFE;
}

bool IsSign(char byte) { return byte == '\\' || byte == ',' || byte == '%'; }

// Walks the text's editor lines and columns (CR, LF and CR LF each end a
// line) and knows whether the current line is a comment line.
struct LinePlace {
    int line = 1;
    int column = 1;
    bool comment = false;
    size_t storedStart = 0;  // where the line starts in the stored text

    void StartLine(std::string_view text, size_t at, size_t stored) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        comment = at < text.size() && text[at] == ';';
        storedStart = stored;
    }
    // Moves past the character at `at`; true when a new line starts after it.
    bool Step(std::string_view text, size_t at) {
        bool crBeforeLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
        if ((text[at] == '\r' && !crBeforeLf) || text[at] == '\n') {
            ++line;
            column = 1;
            return true;
        }
        if (!crBeforeLf) ++column;
        return false;
    }
    // The runtime cuts lines into pieces of 16,384 bytes: only the first
    // piece of a comment line is the comment.
    bool InComment(size_t stored) const { return comment && stored - storedStart < 16384; }
};

// The double-byte characters of text already in the code page whose second
// byte is one of the script's signs.
void FindShiftedBytes(const std::string& text, unsigned codePage,
                      std::vector<ShiftedCharacter>& out) {
    LinePlace place;
    place.StartLine(text, 0, 0);
    for (size_t at = 0; at < text.size(); ++at) {
        uint8_t byte = uint8_t(text[at]);
        if (IsDoubleByteLead(codePage, byte) && at + 1 < text.size()) {
            if (IsSign(text[at + 1]) && !place.InComment(at))
                out.push_back({place.line, place.column, 0, text[at + 1]});
            ++at;
            ++place.column;
            continue;
        }
        if (place.Step(text, at)) place.StartLine(text, at + 1, at + 1);
    }
}

}  // namespace

bool IsKnownEncoding(const std::string& name) {
    if (name == kRawEncoding) return true;
    if (!AllDigits(name)) return false;
    char probe[8];
    size_t size = 0;
    return CodePageWriter(name).Convert('A', probe, &size) && size == 1 && probe[0] == 'A';
}

unsigned CodePageNumber(const std::string& name) {
    return AllDigits(name) ? unsigned(std::stoul(name)) : 1252u;
}

bool IsDoubleByteCodePage(const std::string& name) {
    unsigned page = CodePageNumber(name);
    return page == 932 || page == 936 || page == 949 || page == 950;
}

bool EncodedScript::Refused() const {
    if (kind == ScriptText::Wide) return true;
    for (const UnfitCharacter& c : unfit) {
        if (!c.inComment) return true;
    }
    return false;
}

uint32_t DecodeUtf8At(std::string_view text, size_t offset, size_t* length) {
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

void AppendUtf8(uint32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

std::string WideTextName(const std::string& bytes) {
    auto starts = [&](const char* mark, size_t size) {
        return bytes.compare(0, size, mark, size) == 0;
    };
    if (starts("\xFF\xFE\0\0", 4)) return "UTF-32 (little-endian) text with a byte-order mark";
    if (starts("\0\0\xFE\xFF", 4)) return "UTF-32 (big-endian) text with a byte-order mark";
    if (starts("\xFF\xFE", 2)) return "UTF-16 (little-endian) text with a byte-order mark";
    if (starts("\xFE\xFF", 2)) return "UTF-16 (big-endian) text with a byte-order mark";
    // Without a mark: the zero bytes of mostly ASCII text fall in fixed
    // places of each unit.
    size_t sample = std::min<size_t>(bytes.size(), 8192) & ~size_t(3);
    size_t zeros[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < sample; ++i)
        zeros[i % 4] += bytes[i] == '\0';
    size_t units = sample / 4;
    if (units == 0) return std::string();
    if (zeros[3] == units && zeros[2] * 10 >= units * 9 && zeros[0] * 10 <= units)
        return "UTF-32 (little-endian) text without a byte-order mark";
    if (zeros[0] == units && zeros[1] * 10 >= units * 9 && zeros[3] * 10 <= units)
        return "UTF-32 (big-endian) text without a byte-order mark";
    size_t pairs = units * 2;
    size_t evenZeros = zeros[0] + zeros[2];
    size_t oddZeros = zeros[1] + zeros[3];
    if (oddZeros * 10 >= pairs * 3 && evenZeros * 20 <= pairs)
        return "UTF-16 (little-endian) text without a byte-order mark";
    if (evenZeros * 10 >= pairs * 3 && oddZeros * 20 <= pairs)
        return "UTF-16 (big-endian) text without a byte-order mark";
    return std::string();
}

EncodedScript EncodeScript(std::string bytes, const std::string& encoding) {
    EncodedScript result;
    result.wideName = WideTextName(bytes);
    if (!result.wideName.empty()) {
        result.kind = ScriptText::Wide;
        result.text = std::move(bytes);
        return result;
    }
    // The text is converted where it lies, in the one buffer it came in.
    std::string& text = result.text;
    text = std::move(bytes);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        result.bomDropped = true;
        text.erase(0, 3);
    }
    bool ascii = true;
    bool utf8 = true;
    for (size_t at = 0; at < text.size();) {
        size_t length;
        DecodeUtf8At(text, at, &length);
        if (length == 0) {
            ascii = utf8 = false;
            break;
        }
        if (length > 1) ascii = false;
        at += length;
    }
    result.kind = ascii ? ScriptText::Ascii : utf8 ? ScriptText::Utf8 : ScriptText::Unknown;
    const bool doubleByte = IsDoubleByteCodePage(encoding);
    if (result.kind != ScriptText::Utf8 || encoding == kRawEncoding) {
        if (result.kind == ScriptText::Unknown && doubleByte)
            FindShiftedBytes(text, CodePageNumber(encoding), result.shifted);
        return result;
    }
    result.converted = true;
    CodePageWriter writer(encoding);
    // The characters are read at `at` and written at `written`, which
    // stays behind: a character beyond ASCII takes two to four bytes in
    // UTF-8 and one or two in a single- or double-byte code page. One that
    // would overtake the reading (a code page with longer forms) moves the
    // rest of the text out, to be read from there.
    std::string rest;
    std::string_view in = text;
    bool inPlace = true;
    size_t written = 0;
    LinePlace place;
    place.StartLine(in, 0, 0);
    for (size_t at = 0; at < in.size();) {
        size_t length;
        uint32_t codePoint = DecodeUtf8At(in, at, &length);
        char piece[8] = {in[at]};
        size_t size = 1;
        if (length > 1 && !writer.Convert(codePoint, piece, &size)) {
            result.unfit.push_back({place.line, place.column, codePoint, place.InComment(written)});
            piece[0] = '?';
            size = 1;
        } else if (length > 1 && doubleByte && size == 2 && IsSign(piece[1]) &&
                   !place.InComment(written)) {
            result.shifted.push_back({place.line, place.column, codePoint, piece[1]});
        }
        const bool newLine = place.Step(in, at);
        at += length;
        if (inPlace && written + size > at) {
            rest.assign(in.substr(at));
            text.resize(written);
            in = rest;
            at = 0;
            inPlace = false;
        }
        if (inPlace)
            std::copy(piece, piece + size, &text[written]);
        else
            text.append(piece, size);
        written += size;
        if (newLine) place.StartLine(in, at, written);
    }
    text.resize(written);
    return result;
}

#ifdef _WIN32
std::string CodePageToUtf8(const std::string& text, const std::string& codePage) {
    if (text.empty()) return text;
    UINT page = CodePageNumber(codePage);
    int units = MultiByteToWideChar(page, 0, text.data(), int(text.size()), nullptr, 0);
    if (units <= 0) return text;
    std::wstring wide(size_t(units), L'\0');
    MultiByteToWideChar(page, 0, text.data(), int(text.size()), &wide[0], units);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &out[0], size, nullptr, nullptr);
    return out;
}
#else
std::string CodePageToUtf8(const std::string& text, const std::string& codePage) {
    std::string out;
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
    if (ascii) return text;
    iconv_t converter =
        iconv_open("UTF-8", ("CP" + std::to_string(CodePageNumber(codePage))).c_str());
    if (converter == iconv_t(-1)) {
        for (char c : text)
            AppendUtf8(uint8_t(c) < 0x80 ? uint32_t(uint8_t(c)) : 0xFFFDu, out);
        return out;
    }
    char* inAt = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outAt = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (done == size_t(-1) && errno != E2BIG) {
            // A byte the code page has no character for (or a lone lead byte).
            AppendUtf8(0xFFFD, out);
            ++inAt;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return out;
}
#endif

}  // namespace parvelc
