// The compressor of archive entries: writes the stream that the runtime's
// StreamDecoder expands (magic "KZ01", the expanded length, then 9-bit
// literals and 18-bit matches packed into big-endian 16-bit words).
//
// The parse is optimal: with the fixed token widths no other valid token
// sequence for the same input is shorter. A binary-tree match finder gives,
// for every position, the longest match within the window; a dynamic
// programme over the positions in order picks the cheapest tokens and
// writes them out as soon as every cheapest path shares them, so memory
// stays small whatever the input's size.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace parvelc {

constexpr uint32_t kLiteralBits = 9;
constexpr uint32_t kMatchBits = 18;

// For every position i of `data`, the length of the longest match (3 to
// 18, or 0 when there is none) that starts at i and copies from a distance
// of 3 to 8,194 bytes back, never reaching before the start, and one
// distance that gives it. Every shorter length from 3 up is available at the
// same distance. `lengths` and `distances` hold `size` elements each.
void FindLongestMatches(const uint8_t* data, uint32_t size, uint8_t* lengths, uint16_t* distances);

// Compresses `size` bytes into `out` (replacing its content). False, with
// `out` empty, when the input does not fit the stream's 32-bit length.
// `tokenBits`, when given, receives the number of token bits before padding.
bool CompressStream(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                    uint64_t* tokenBits = nullptr);

// How CompressStream divides its work; the defaults suit every input, and
// tests use small values. The stream depends on `matchChunk` (which of
// several equally long matches is taken) but never on `settleBlock`, and
// its length is the optimum for any of them.
struct CompressOptions {
    uint32_t settleBlock = 1u << 16;  // positions between attempts to write tokens out
    uint32_t matchChunk = 1u << 19;   // positions a match finder takes at a time (>= 1,024)
};
bool CompressStreamWith(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                        uint64_t* tokenBits, const CompressOptions& options);

}  // namespace parvelc
