// StreamDecoder: expands a "KZ01" stream. The stream is a sequence of bits,
// most significant bit of each byte first (the 16-bit big-endian words of the
// format give exactly this order). Tokens are a flag bit, then either 8 bits
// of a literal byte or 13 bits of distance and 4 bits of length.
//
// Speed: a token never spans more than 18 bits. The fast loop loads 64 bits
// big-endian at the current byte and shifts out the bits already taken of
// that byte (at most 7), which leaves at least 57 valid bits: up to six
// tokens per load, each decoded with a few shifts. It runs while eight input
// bytes can be loaded and the output has room for anything one load can
// produce; there, matches are copied with fixed-size moves (at most 24 bytes)
// that may write past the match's end but stay inside the output block, and
// the following tokens overwrite those bytes. The last few tokens go through
// a careful loop that checks every bit and byte it takes.
//
// Safety: the decoder refuses (kDecodeDamaged) a stream whose expanded length
// differs from the output block, a match reaching before the first output
// byte, a match running past the end of the output, and a stream whose
// input ends before the output is complete. It never reads outside the input
// block or writes outside the output block.
#include "format/stream_decoder.h"

#include <string.h>

#include "format/archive_format.h"

namespace {

inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    return (uint64_t(LoadBigEndian32(p)) << 32) | LoadBigEndian32(p + 4);
}

// The fast loop runs while this many output bytes are left: enough for the
// tokens of one 64-bit load (at most 55 bytes) and a fixed-size move of 24
// bytes that starts at their last match.
constexpr size_t kFastRoom = 128;

// The flag bits of six literals in a row at the top of a 64-bit window.
constexpr uint64_t kSixLiteralFlags = (uint64_t(1) << 63) | (uint64_t(1) << 54) |
                                      (uint64_t(1) << 45) | (uint64_t(1) << 36) |
                                      (uint64_t(1) << 27) | (uint64_t(1) << 18);

// Copies a match of `length` bytes from `distance` bytes back, left to right,
// so that a match overlapping its own output repeats the last `distance`
// bytes. May write up to 24 bytes; the caller guarantees the room.
inline void CopyMatchFast(uint8_t* out, uint32_t distance, uint32_t length) {
    const uint8_t* from = out - distance;
    if (distance >= archive::kMaxMatchLength) {
        // Source and destination cannot overlap: one fixed-size move.
        memcpy(out, from, archive::kMaxMatchLength);
    } else if (distance >= 8) {
        // Each 8-byte step reads only bytes that are already final.
        memcpy(out, from, 8);
        memcpy(out + 8, from + 8, 8);
        if (length > 16) memcpy(out + 16, from + 16, 8);
    } else {
        for (uint32_t i = 0; i < length; ++i)
            out[i] = from[i];
    }
}

}  // namespace

int StreamDecoder(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize) {
    if (inputSize < 4 || memcmp(input, archive::kStreamMagic, 4) != 0) return kDecodeBadMagic;
    if (inputSize < archive::kStreamHeaderSize) return kDecodeDamaged;
    if (LoadBigEndian32(input + 4) != outputSize) return kDecodeDamaged;

    const uint8_t* in = input + archive::kStreamHeaderSize;
    const uint8_t* const inEnd = input + inputSize;
    uint32_t bitOffset = 0;  // bits of *in already taken, 0 to 7
    uint8_t* out = output;
    uint8_t* const outEnd = output + outputSize;

    // Fast loop: eight input bytes can be loaded and the output has room for
    // every token that one load holds. A load shifted by the bit offset
    // holds at least 57 valid bits; tokens are taken while 18 more fit.
    if (inputSize >= archive::kStreamHeaderSize + 8) {
        const uint8_t* const lastLoad = inEnd - 8;
        while (in <= lastLoad && size_t(outEnd - out) >= kFastRoom) {
            uint64_t window = LoadBigEndian64(in) << bitOffset;
            uint32_t taken = bitOffset;
            if ((window & kSixLiteralFlags) == 0) {
                // Six literals in a row (incompressible data): no branch per byte.
                out[0] = uint8_t(window >> 55);
                out[1] = uint8_t(window >> 46);
                out[2] = uint8_t(window >> 37);
                out[3] = uint8_t(window >> 28);
                out[4] = uint8_t(window >> 19);
                out[5] = uint8_t(window >> 10);
                out += 6;
                taken += 54;
                in += taken >> 3;
                bitOffset = taken & 7;
                continue;
            }
            do {
                if ((window >> 63) == 0) {
                    *out++ = uint8_t(window >> 55);
                    window <<= 9;
                    taken += 9;
                } else {
                    uint32_t distance =
                        uint32_t((window >> 50) & 0x1FFF) + archive::kMinMatchDistance;
                    uint32_t length = uint32_t((window >> 46) & 0xF) + archive::kMinMatchLength;
                    if (distance > size_t(out - output)) return kDecodeDamaged;
                    CopyMatchFast(out, distance, length);
                    out += length;
                    window <<= 18;
                    taken += 18;
                }
            } while (taken <= 64 - 18);
            in += taken >> 3;
            bitOffset = taken & 7;
        }
    }

    // The last bytes of the input or of the output: every bit and every
    // byte is checked before it is used.
    while (out != outEnd) {
        if (in >= inEnd) return kDecodeDamaged;
        size_t left = size_t(inEnd - in);
        uint32_t window = 0;
        for (size_t i = 0; i < 4; ++i)
            window = (window << 8) | (i < left ? in[i] : 0u);
        window <<= bitOffset;
        size_t available = (left < 4 ? left : 4) * 8 - bitOffset;
        if ((window & 0x80000000u) == 0) {
            if (available < 9) return kDecodeDamaged;
            *out++ = uint8_t(window >> 23);
            bitOffset += 9;
        } else {
            if (available < 18) return kDecodeDamaged;
            uint32_t distance = ((window >> 18) & 0x1FFF) + archive::kMinMatchDistance;
            uint32_t length = ((window >> 14) & 0xF) + archive::kMinMatchLength;
            size_t room = size_t(outEnd - out);
            if (distance > size_t(out - output) || length > room) return kDecodeDamaged;
            const uint8_t* from = out - distance;
            for (uint32_t i = 0; i < length; ++i)
                out[i] = from[i];
            out += length;
            bitOffset += 18;
        }
        in += bitOffset >> 3;
        bitOffset &= 7;
    }
    return kDecodeOk;
}
