// Test-side writers of the archive format: compressed streams (a bit writer,
// a token encoder and a small greedy compressor), archives with stored and
// compressed entries whose fields can be forged, and a plain decoder that
// follows the format's bit reader step by step. Shared by the unit tests,
// the fuzz targets and the fuzz seed maker.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "format/archive_format.h"
#include "format/stream_decoder.h"
#include "package/script_archive.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string ToString(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline void PutLE32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
inline void PutBE32(Bytes& out, uint32_t value) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}
inline void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// ---- Compressed streams ----

// Writes bits most significant first; Finish pads to a whole 16-bit word.
class BitWriter {
  public:
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
            ++bits_;
        }
    }
    // `paddingOnes` fills the padding with 1 bits instead of 0 bits.
    Bytes Finish(bool paddingOnes = false) {
        while (bits_ % 16 != 0)
            Put(paddingOnes ? 1 : 0, 1);
        return bytes_;
    }
    uint64_t BitCount() const { return bits_; }

  private:
    Bytes bytes_;
    uint64_t bits_ = 0;
};

struct Token {
    bool match;
    uint8_t literal;
    uint32_t distance;  // 3 to 8194
    uint32_t length;    // 3 to 18
};
inline Token Literal(uint8_t byte) { return Token{false, byte, 0, 0}; }
inline Token Match(uint32_t distance, uint32_t length) { return Token{true, 0, distance, length}; }

// "KZ01", the expanded length `total`, the tokens, padding to a 16-bit word.
inline Bytes EncodeStream(const std::vector<Token>& tokens, uint32_t total,
                          bool paddingOnes = false) {
    BitWriter writer;
    for (uint8_t c : archive::kStreamMagic)
        writer.Put(c, 8);
    writer.Put(total >> 16, 16);
    writer.Put(total & 0xFFFF, 16);
    for (const Token& t : tokens) {
        writer.Put(t.match ? 1 : 0, 1);
        if (t.match) {
            writer.Put(t.distance - archive::kMinMatchDistance, 13);
            writer.Put(t.length - archive::kMinMatchLength, 4);
        } else {
            writer.Put(t.literal, 8);
        }
    }
    return writer.Finish(paddingOnes);
}

// What the tokens produce, following the format's rules (byte by byte copy).
inline Bytes ExpandTokens(const std::vector<Token>& tokens) {
    Bytes out;
    for (const Token& t : tokens) {
        if (!t.match) {
            out.push_back(t.literal);
            continue;
        }
        for (uint32_t i = 0; i < t.length; ++i)
            out.push_back(out[out.size() - t.distance]);
    }
    return out;
}

// A greedy compressor: the longest match among the last few candidates of
// the same 3 bytes, else a literal.
inline std::vector<Token> Tokenize(const Bytes& data) {
    std::vector<Token> tokens;
    const size_t kHashSize = 1 << 14;
    std::vector<int64_t> head(kHashSize, -1);
    std::vector<int64_t> previous(data.size(), -1);
    auto hash = [&](size_t i) {
        return (uint32_t(data[i]) * 506832829u ^ uint32_t(data[i + 1]) * 2654435761u ^
                uint32_t(data[i + 2]) * 40503u) %
               kHashSize;
    };
    auto insert = [&](size_t i) {
        if (i + 3 > data.size()) return;
        uint32_t h = hash(i);
        previous[i] = head[h];
        head[h] = int64_t(i);
    };
    size_t i = 0;
    while (i < data.size()) {
        uint32_t bestLength = 0, bestDistance = 0;
        if (i + 3 <= data.size()) {
            int64_t candidate = head[hash(i)];
            for (int tries = 0; candidate >= 0 && tries < 16; ++tries) {
                size_t distance = i - size_t(candidate);
                if (distance > archive::kMaxMatchDistance) break;
                if (distance >= archive::kMinMatchDistance) {
                    uint32_t length = 0;
                    while (length < archive::kMaxMatchLength && i + length < data.size() &&
                           data[size_t(candidate) + length] == data[i + length]) {
                        ++length;
                    }
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = uint32_t(distance);
                    }
                }
                candidate = previous[size_t(candidate)];
            }
        }
        if (bestLength >= archive::kMinMatchLength) {
            tokens.push_back(Match(bestDistance, bestLength));
            for (uint32_t k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            tokens.push_back(Literal(data[i]));
            insert(i);
            ++i;
        }
    }
    return tokens;
}

inline Bytes Compress(const Bytes& data) {
    return EncodeStream(Tokenize(data), uint32_t(data.size()));
}

// The format's decoder written out literally: the 32-bit register filled
// with 16-bit big-endian words, one bit per step. It refuses what the
// product decoder refuses; a bit beyond the input (the missing half of a
// last word included) is an overrun.
class ReferenceDecoder {
  public:
    static int Decode(const uint8_t* input, uint32_t size, uint8_t* output, uint32_t outputSize) {
        ReferenceDecoder d(input, size);
        if (size < 4) return kDecodeBadMagic;
        for (int i = 0; i < 4; ++i) {
            if (d.Read(8) != archive::kStreamMagic[i]) return kDecodeBadMagic;
        }
        uint32_t total = d.Read(16) << 16;
        total |= d.Read(16);
        if (d.overrun_ || total != outputSize) return kDecodeDamaged;
        uint32_t produced = 0;
        while (produced < total) {
            if (d.Read(1) == 0) {
                uint32_t byte = d.Read(8);
                if (d.overrun_) return kDecodeDamaged;
                output[produced++] = uint8_t(byte);
            } else {
                uint32_t distance = d.Read(13) + 3;
                uint32_t length = d.Read(4) + 3;
                if (d.overrun_ || distance > produced || length > total - produced) {
                    return kDecodeDamaged;
                }
                for (uint32_t i = 0; i < length; ++i, ++produced) {
                    output[produced] = output[produced - distance];
                }
            }
        }
        return kDecodeOk;
    }

  private:
    ReferenceDecoder(const uint8_t* input, uint32_t size) : input_(input), size_(size) {}

    uint32_t Read(int count) {
        reg_ &= 0xFFFF;
        for (int i = 0; i < count; ++i) {
            if (left_ == 0) {
                uint32_t high = position_ < size_ ? input_[position_] : 0;
                uint32_t low = position_ + 1 < size_ ? input_[position_ + 1] : 0;
                reg_ |= (high << 8) | low;
                position_ += 2;
                left_ = 16;
            }
            reg_ <<= 1;
            --left_;
            if (++used_ > uint64_t(size_) * 8) overrun_ = true;
        }
        return reg_ >> 16;
    }

    const uint8_t* input_;
    uint64_t size_;
    uint64_t position_ = 0;
    uint32_t reg_ = 0;
    uint32_t left_ = 0;
    uint64_t used_ = 0;
    bool overrun_ = false;
};

// ---- Archives ----

inline void Scramble(Bytes& field, uint32_t seed) {
    if (!field.empty()) ByteScrambler(field.data(), uint32_t(field.size()), seed);
}

inline int32_t HeaderSum(const std::string& header) {
    int32_t sum = 0;
    for (char c : header)
        sum += int32_t(static_cast<int8_t>(c));
    return sum;
}

struct Entry {
    std::string name;
    std::string aux;
    uint8_t flag = archive::kFlagStored;
    Bytes data;               // the data as stored, before scrambling
    int64_t storedSize = -1;  // S as written; -1: data.size()
    int64_t fullSize = -1;    // U as written; -1: S for stored data, the stream's length field else
};

inline Entry Stored(const std::string& name, const std::string& content) {
    Entry e;
    e.name = name;
    e.data = ToBytes(content);
    return e;
}

inline Entry Compressed(const std::string& name, const std::string& content) {
    Entry e;
    e.name = name;
    e.flag = archive::kFlagCompressed;
    e.data = Compress(ToBytes(content));
    return e;
}

inline void PutEntry(Bytes& out, const Entry& e, int32_t headerSum) {
    Bytes tag(archive::kEntryTag, archive::kEntryTag + 4);
    Scramble(tag, archive::kTagSeed);
    Append(out, tag);
    Bytes name = ToBytes(e.name);
    PutLE32(out, uint32_t(name.size()) ^ archive::kNameLengthMask);
    Scramble(name, uint32_t(name.size()) + archive::kNameConstant);
    Append(out, name);
    Bytes aux = ToBytes(e.aux);
    PutLE32(out, uint32_t(aux.size()) ^ archive::kAuxLengthMask);
    Scramble(aux, uint32_t(aux.size()) + archive::kAuxConstant);
    Append(out, aux);
    out.push_back(e.flag);
    uint32_t stored = e.storedSize >= 0 ? uint32_t(e.storedSize) : uint32_t(e.data.size());
    uint32_t full = stored;
    if (e.fullSize >= 0) {
        full = uint32_t(e.fullSize);
    } else if (e.flag == archive::kFlagCompressed) {
        full = e.data.size() >= 8 ? (uint32_t(e.data[4]) << 24 | uint32_t(e.data[5]) << 16 |
                                     uint32_t(e.data[6]) << 8 | uint32_t(e.data[7]))
                                  : 0;
    }
    PutLE32(out, stored ^ archive::kSizeMask);
    PutLE32(out, full ^ archive::kSizeMask);
    Bytes data = e.data;
    Scramble(data, uint32_t(headerSum) + archive::kDataConstant);
    Append(out, data);
}

struct ArchiveLayout {
    std::string image = "MZ stand-in for the program image";
    std::string header = "parvel test header";
    uint8_t version = archive::kVersion;
    int64_t headerLength = -1;  // H as written; -1: header.size()
};

// The image, the archive head, the entries and the trailer.
inline Bytes BuildArchive(const std::vector<Entry>& entries, const ArchiveLayout& layout = {}) {
    Bytes out = ToBytes(layout.image);
    uint32_t start = uint32_t(out.size());
    out.insert(out.end(), archive::kSignature, archive::kSignature + 16);
    out.push_back(layout.version);
    Bytes header = ToBytes(layout.header);
    uint32_t headerLength =
        layout.headerLength >= 0 ? uint32_t(layout.headerLength) : uint32_t(header.size());
    PutLE32(out, headerLength ^ archive::kHeaderLengthMask);
    Scramble(header, uint32_t(header.size()) + archive::kHeaderConstant);
    Append(out, header);
    int32_t sum = HeaderSum(layout.header);
    for (const Entry& e : entries)
        PutEntry(out, e, sum);
    PutLE32(out, start);
    return out;
}

}  // namespace fixtures
