// What the compiler does to a script's text before storing it: drops a
// UTF-8 byte-order mark, and turns UTF-8 text into the single-byte code
// page the runtime reads (Windows-1252 unless another is named). Text that
// is not UTF-8 (an ANSI file) is kept byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace parvelc {

// The value of --encoding that keeps the bytes as they are.
constexpr const char* kRawEncoding = "raw";
constexpr const char* kDefaultCodePage = "1252";

// Whether `name` is "raw" or a code page this system can convert to.
bool IsKnownEncoding(const std::string& name);

struct UnfitCharacter {
    int line;  // the editor's line and column (in characters), from 1
    int column;
    uint32_t codePoint;  // the character that the code page has no place for
};

enum class ScriptText {
    Ascii,    // nothing to convert
    Utf8,     // valid UTF-8 with characters outside ASCII
    Unknown,  // not UTF-8: kept byte for byte
};

struct EncodedScript {
    std::string text;         // what is stored
    bool bomDropped = false;  // a leading UTF-8 byte-order mark was removed
    ScriptText kind = ScriptText::Ascii;
    bool converted = false;  // UTF-8 turned into the code page
    std::vector<UnfitCharacter> unfit;
};

// Prepares `bytes` for storing with `encoding` ("raw" or a code page
// number). Unfit characters are stored as '?' and listed.
EncodedScript EncodeScript(const std::string& bytes, const std::string& encoding);

// The character at `text[offset]` as UTF-8, and the number of bytes it takes.
uint32_t DecodeUtf8At(const std::string& text, size_t offset, size_t* length);

}  // namespace parvelc
