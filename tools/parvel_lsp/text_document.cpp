// Documents and their positions.
#include "tools/parvel_lsp/text_document.h"

#include <algorithm>

namespace parvel_lsp {
namespace {

// The length of the UTF-8 sequence at `text[at]`, 1 for a byte that does
// not begin a well-formed one; `units` is its UTF-16 length.
size_t SequenceAt(const std::string& text, size_t at, size_t end, int& units) {
    unsigned char c = (unsigned char)text[at];
    // 0x80 to 0xC1 and 0xF5 upwards can't begin a well-formed sequence; they get 0 and are then
    // taken as single bytes.
    size_t length = c < 0x80                ? 1
                    : c >= 0xC2 && c < 0xE0 ? 2
                    : c >= 0xE0 && c < 0xF0 ? 3
                    : c >= 0xF0 && c < 0xF5 ? 4
                                            : 0;
    // Set before the early returns, so a malformed or cut-off byte counts as one unit.
    units = 1;
    if (length <= 1 || at + length > end) return 1;
    for (size_t i = 1; i < length; ++i) {
        if (((unsigned char)text[at + i] & 0xC0) != 0x80) return 1;
    }
    // Four-byte sequences encode code points above U+FFFF, which UTF-16 writes as two units: F0 9F
    // 98 80 is 4 bytes and 2 units.
    if (length == 4) units = 2;
    return length;
}

}  // namespace

int Utf16Length(const std::string& text, size_t begin, size_t end) {
    int units = 0;
    end = std::min(end, text.size());
    for (size_t at = begin; at < end;) {
        int these = 0;
        at += SequenceAt(text, at, end, these);
        units += these;
    }
    return units;
}

size_t ByteOffsetOfUnits(const std::string& line, int units) {
    size_t at = 0;
    int counted = 0;
    while (at < line.size() && counted < units) {
        int these = 0;
        size_t length = SequenceAt(line, at, line.size(), these);
        // With units 1 before a four-byte character, 0 + 2 exceeds 1, so the offset stays in front
        // of it.
        if (counted + these > units) break;  // inside a surrogate pair
        at += length;
        counted += these;
    }
    return at;
}

// Here a character outside the basic plane counts once, while ByteOffsetOfUnits counts it twice.
size_t ByteOffsetOfCharacters(const std::string& line, int count) {
    size_t at = 0;
    for (int i = 0; i < count && at < line.size(); ++i) {
        int units = 0;
        at += SequenceAt(line, at, line.size(), units);
    }
    return at;
}

void TextDocument::SetText(std::string text) {
    text_ = std::move(text);
    lineStarts_.assign(1, 0);
    for (size_t i = 0; i < text_.size(); ++i) {
        // Stepping onto the LF makes CR LF a single break: "a\r\nb\n" gives the starts 0, 3 and 5,
        // the last one an empty line.
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
        if (text_[i] == '\r' || text_[i] == '\n') lineStarts_.push_back(i + 1);
    }
}

void TextDocument::Replace(const Range& range, const std::string& text) {
    size_t start = OffsetOf(range.start);
    // Both offsets refer to the text before the change. A reversed range becomes an insertion at
    // its start, which also keeps end - start from wrapping.
    size_t end = std::max(start, OffsetOf(range.end));
    std::string changed;
    changed.reserve(text_.size() - (end - start) + text.size());
    changed.append(text_, 0, start);
    changed += text;
    changed.append(text_, end, std::string::npos);
    // SetText finds the line starts anew, as the edit may have added, removed or joined breaks.
    SetText(std::move(changed));
}

size_t TextDocument::LineStart(int line) const {
    if (line < 0) return 0;
    if (line >= LineCount()) return text_.size();
    return lineStarts_[size_t(line)];
}

size_t TextDocument::LineEnd(int line) const {
    if (line < 0) return 0;
    if (line >= LineCount()) return text_.size();
    size_t end = line + 1 < LineCount() ? lineStarts_[size_t(line) + 1] : text_.size();
    // LF goes before CR so that a CR LF pair is removed whole; the comparisons with the line's
    // start keep an empty line from reaching into the one before.
    if (end > lineStarts_[size_t(line)] && text_[end - 1] == '\n') --end;
    if (end > lineStarts_[size_t(line)] && text_[end - 1] == '\r') --end;
    return end;
}

std::string TextDocument::Line(int line) const {
    if (line < 0 || line >= LineCount()) return std::string();
    return text_.substr(LineStart(line), LineEnd(line) - LineStart(line));
}

size_t TextDocument::OffsetOf(const Position& position) const {
    if (position.line < 0) return 0;
    if (position.line >= LineCount()) return text_.size();
    size_t start = LineStart(position.line);
    return start + ByteOffsetOfUnits(Line(position.line), std::max(0, position.character));
}

Position TextDocument::PositionOf(size_t offset) const {
    offset = std::min(offset, text_.size());
    // The first line start beyond the offset is one past the wanted line. As the first start is 0,
    // the line can't be negative.
    auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    int line = int(after - lineStarts_.begin()) - 1;
    size_t start = lineStarts_[size_t(line)];
    size_t end = std::min(offset, LineEnd(line));
    return Position{line, Utf16Length(text_, start, end)};
}

}  // namespace parvel_lsp
