// An open document as the editor holds it: UTF-8 text whose positions the
// protocol gives as lines and UTF-16 code units. A line ends at CR LF, CR
// or LF, as both the protocol and the checker count lines.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

namespace parvel_lsp {

struct Position {
    int line = 0;       // from 0
    int character = 0;  // UTF-16 code units from the line's start
};

struct Range {
    Position start;
    Position end;
};

class TextDocument {
  public:
    explicit TextDocument(std::string text = std::string()) { SetText(std::move(text)); }

    void SetText(std::string text);
    // Replaces `range` with `text` (an incremental change).
    void Replace(const Range& range, const std::string& text);

    const std::string& Text() const { return text_; }
    int LineCount() const { return int(lineStarts_.size()); }
    // Line `line` without its line break ("" outside the document).
    std::string Line(int line) const;
    size_t LineStart(int line) const;
    size_t LineEnd(int line) const;  // before the line break

    // The byte offset of a position; a character past the line's end (or
    // inside a surrogate pair) comes to the nearest valid place before it,
    // a line past the last to the text's end.
    size_t OffsetOf(const Position& position) const;
    Position PositionOf(size_t offset) const;

  private:
    std::string text_;
    std::vector<size_t> lineStarts_;
};

// The UTF-16 length of the UTF-8 bytes [begin, end) of `text`; a byte that
// is not well-formed UTF-8 counts as one unit.
int Utf16Length(const std::string& text, size_t begin, size_t end);
// The byte offset in `line` after `units` UTF-16 units (clamped to its end).
size_t ByteOffsetOfUnits(const std::string& line, int units);
// The byte offset in `line` after `count` characters (code points).
size_t ByteOffsetOfCharacters(const std::string& line, int count);

}  // namespace parvel_lsp
