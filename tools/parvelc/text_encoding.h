// What the compiler does to a script's text before storing it: drops a
// UTF-8 byte-order mark, and turns UTF-8 text into the code page the
// runtime reads (Windows-1252 unless another is named). Text that is not
// UTF-8 (an ANSI file) is kept byte for byte. parvelc and parvel-sim both
// read scripts through this step (library parvel_text_encoding), so that a
// dry run meets the bytes the compiled program carries.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace parvelc {

// The value of --encoding that keeps the bytes as they are.
constexpr const char* kRawEncoding = "raw";
constexpr const char* kDefaultCodePage = "1252";

// Whether `name` is "raw" or a code page this system can convert to.
bool IsKnownEncoding(const std::string& name);
// The code page number `name` stands for: "raw" and other words are 1252.
unsigned CodePageNumber(const std::string& name);
// Whether the code page stores some characters as two bytes (932, 936,
// 949, 950), so that a second byte may read as one of the script's
// ASCII signs.
bool IsDoubleByteCodePage(const std::string& name);

struct UnfitCharacter {
    int line;  // the editor's line and column (in characters), from 1
    int column;
    uint32_t codePoint;  // the character that the code page has no place for
    // In a comment line, which the runtime never reads: stored as '?' and
    // no reason to refuse the script.
    bool inComment = false;
};

// A character of a double-byte code page whose second byte is '\', ',' or
// '%': the runtime reads that byte as an escape, an argument separator or
// a variable reference, so the line means something else than it shows.
struct ShiftedCharacter {
    int line;
    int column;
    uint32_t codePoint;  // 0 when the text was not UTF-8 (kept as it was)
    char secondByte;
};

enum class ScriptText {
    Ascii,    // nothing to convert
    Utf8,     // valid UTF-8 with characters outside ASCII
    Unknown,  // not UTF-8: kept byte for byte
    Wide,     // UTF-16 or UTF-32: not a script the runtime can read
};

struct EncodedScript {
    std::string text;         // what is stored
    bool bomDropped = false;  // a leading UTF-8 byte-order mark was removed
    ScriptText kind = ScriptText::Ascii;
    bool converted = false;  // UTF-8 turned into the code page
    std::string wideName;    // for Wide: "UTF-16 (little-endian) text with a byte-order mark" ...
    std::vector<UnfitCharacter> unfit;
    std::vector<ShiftedCharacter> shifted;
    // Unfit characters outside comment lines: the script cannot be stored.
    bool Refused() const;
};

// Prepares `bytes` for storing with `encoding` ("raw" or a code page
// number). Unfit characters are stored as '?' and listed; UTF-16 and
// UTF-32 text is named in `wideName` and kept as it is (never to be stored).
// Takes `bytes` by value and converts them where they lie: a caller done
// with them moves them in, so that a large script is held once.
EncodedScript EncodeScript(std::string bytes, const std::string& encoding);

// The name of the UTF-16 or UTF-32 form of `bytes` ("UTF-32 (big-endian)
// text without a byte-order mark"), or empty for text of single bytes.
std::string WideTextName(const std::string& bytes);

// The character at `text[offset]` as UTF-8, and the number of bytes it takes.
uint32_t DecodeUtf8At(std::string_view text, size_t offset, size_t* length);

// Appends the character `codePoint` as UTF-8.
void AppendUtf8(uint32_t codePoint, std::string& out);

// Text of the code page `codePage` (a number, or "raw" for 1252) as UTF-8;
// a byte the code page has no character for becomes U+FFFD.
std::string CodePageToUtf8(const std::string& text, const std::string& codePage);

}  // namespace parvelc
