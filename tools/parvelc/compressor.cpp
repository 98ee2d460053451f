// The optimal-parse compressor.
//
// Match finding: one binary search tree per 3-byte prefix (hashed) holds the
// window's positions, ordered by their next 18 bytes (fewer at the end of
// the input). New positions go in at the root, so every node is newer than
// the nodes below it: a node that has left the window ends the walk, since
// all below it are older still. A walk for the bytes at position i passes
// both neighbours of i in sorted order, one of which shares the longest
// prefix with i. A position must not be found by the next two positions
// (distances 1 and 2 do not exist); see FindLongestMatches for how.
//
// Parsing: cost[i] is the fewest bits that encode the input from i to its
// end, the cheaper of a literal (9 + cost[i + 1]) and the longest match at i
// (18 + cost[i + L]). Only the next 18 costs are needed, so they live in a
// small ring, and the choice at i overwrites the match length at i.
#include "tools/parvelc/compressor.h"

#include <string.h>

#include "package/archive_format.h"

namespace parvelc {
namespace {

constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
// Tree slots are reused cyclically; a slot is overwritten only long after
// its position has left the window.
constexpr uint32_t kCycleSize = 16384;
constexpr uint32_t kMinLength = archive::kMinMatchLength;
constexpr uint32_t kMaxLength = archive::kMaxMatchLength;
constexpr uint32_t kMinDistance = archive::kMinMatchDistance;
constexpr uint32_t kMaxDistance = archive::kMaxMatchDistance;
static_assert(kCycleSize >= kMaxDistance + kMinDistance, "tree slots must outlive the window");

// The number of leading bytes that `a` and `b` share, from `common` (known
// to be shared) up to `limit`. `wide` allows reading 25 bytes from either.
inline uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t common, uint32_t limit,
                             bool wide) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (wide) {
        while (common < limit) {
            uint64_t wordA;
            uint64_t wordB;
            memcpy(&wordA, a + common, 8);
            memcpy(&wordB, b + common, 8);
            uint64_t difference = wordA ^ wordB;
            if (difference != 0) {
                common += uint32_t(__builtin_ctzll(difference)) / 8;
                return common < limit ? common : limit;
            }
            common += 8;
        }
        return limit;
    }
#else
    (void)wide;
#endif
    while (common < limit && a[common] == b[common])
        ++common;
    return common;
}

constexpr uint32_t kBucketBits = 16;
constexpr uint32_t kBuckets = 1u << kBucketBits;

class MatchTree {
  public:
    MatchTree(const uint8_t* data, uint32_t size)
        : data_(data), size_(size), roots_(kBuckets, kNoPosition), children_(2 * kCycleSize) {}

    // Adds position p (at least 3 bytes before the end) at the root of its
    // tree, dropping nodes below `oldest` on the way. The walk passes p's
    // neighbours in sorted order, so it also yields the longest prefix that
    // p shares with a node of the tree, and the distance back to that node.
    uint32_t Insert(uint32_t p, uint32_t bucket, uint32_t oldest, uint32_t* distance) {
        const uint8_t* key = data_ + p;
        const uint32_t limit = KeyLength(p);
        const bool wide = size_ - p >= 25;
        const uint32_t span = p - oldest;  // a node is in the window when node - oldest <= span
        uint32_t& root = roots_[bucket];
        uint32_t node = root;
        root = p;
        // [0]: where the next node smaller than the key goes, [1]: greater.
        uint32_t* slots[2] = {&children_[2 * (p % kCycleSize)],
                              &children_[2 * (p % kCycleSize) + 1]};
        uint32_t commons[2] = {0, 0};
        uint32_t best = 0;
        while (node - oldest <= span) {
            uint32_t* pair = &children_[2 * (node % kCycleSize)];
            const uint8_t* other = data_ + node;
            uint32_t common = commons[0] < commons[1] ? commons[0] : commons[1];
            common = CommonLength(other, key, common, limit, wide);
            if (common > best) {
                best = common;
                *distance = p - node;
            }
            if (common == kMaxLength) {
                // Equal keys: the new position takes the old one's place.
                *slots[0] = pair[0];
                *slots[1] = pair[1];
                return best;
            }
            // At the end of the input the key may be a prefix of the other
            // (older, longer) one, which makes it the smaller.
            int side = (common < limit && other[common] < key[common]) ? 0 : 1;
            *slots[side] = node;
            slots[side] = &pair[1 - side];
            node = pair[1 - side];
            commons[side] = common;
        }
        *slots[0] = kNoPosition;
        *slots[1] = kNoPosition;
        return best;
    }

    // The longest prefix that position q (at least 3 bytes before the end)
    // shares with a position in the tree not below `oldest`, and the
    // distance back to that position.
    uint32_t Search(uint32_t q, uint32_t bucket, uint32_t oldest, uint32_t* distance) const {
        const uint8_t* key = data_ + q;
        const uint32_t limit = KeyLength(q);
        const bool wide = size_ - q >= 25;
        const uint32_t span = q - oldest;
        uint32_t node = roots_[bucket];
        uint32_t commons[2] = {0, 0};
        uint32_t best = 0;
        while (node - oldest <= span) {
            const uint32_t* pair = &children_[2 * (node % kCycleSize)];
            const uint8_t* other = data_ + node;
            uint32_t common = commons[0] < commons[1] ? commons[0] : commons[1];
            common = CommonLength(other, key, common, limit, wide);
            if (common > best) {
                best = common;
                *distance = q - node;
            }
            if (common == limit) break;
            int side = other[common] < key[common] ? 0 : 1;
            node = pair[1 - side];
            commons[side] = common;
        }
        return best;
    }

    // Positions whose first 3 bytes differ can never match each other, so
    // each 3-byte prefix (hashed) has a tree of its own.
    uint32_t Bucket(uint32_t p) const {
        uint32_t prefix = uint32_t(data_[p]) << 16 | uint32_t(data_[p + 1]) << 8 | data_[p + 2];
        return (prefix * 2654435761u) >> (32 - kBucketBits);
    }

  private:
    uint32_t KeyLength(uint32_t p) const {
        uint32_t left = size_ - p;
        return left < kMaxLength ? left : kMaxLength;
    }

    const uint8_t* data_;
    uint32_t size_;
    std::vector<uint32_t> roots_;
    std::vector<uint32_t> children_;  // [2 * slot] smaller subtree, [2 * slot + 1] greater
};

// Packs fields most significant bit first into big-endian 16-bit words.
class BitWriter {
  public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    void Put(uint32_t value, uint32_t bits) {
        buffer_ = (buffer_ << bits) | value;
        count_ += bits;
        while (count_ >= 16) {
            count_ -= 16;
            uint32_t word = uint32_t(buffer_ >> count_) & 0xFFFF;
            *out_++ = uint8_t(word >> 8);
            *out_++ = uint8_t(word);
        }
    }
    // Completes the last word with zero bits.
    void Finish() {
        if (count_ > 0) Put(0, 16 - count_);
    }

  private:
    uint8_t* out_;
    uint64_t buffer_ = 0;
    uint32_t count_ = 0;
};

}  // namespace

void FindLongestMatches(const uint8_t* data, uint32_t size, uint8_t* lengths, uint16_t* distances) {
    if (size == 0) return;
    memset(lengths, 0, size);
    memset(distances, 0, size * sizeof(uint16_t));
    if (size < kMinLength) return;
    MatchTree tree(data, size);
    // Each position must be in its tree from 3 steps later on, and not
    // before: the next two positions may not copy from it. Mostly they use
    // other trees, and then a position goes in at once, in the walk that
    // searches it. A position that shares its tree with one of its two
    // neighbours on either side waits 3 steps and is searched on its own;
    // so within one tree positions still go in in order.
    const uint32_t last = size - kMinLength;  // the last position with a tree
    bool waiting[8] = {};
    uint32_t buckets[8] = {};  // the buckets of positions q - 3 to q + 2
    for (uint32_t p = 0; p < 2 && p <= last; ++p)
        buckets[p] = tree.Bucket(p);
    for (uint32_t q = 0; q <= last; ++q) {
        uint32_t oldest = q > kMaxDistance ? q - kMaxDistance : 0;
        if (q >= 3 && waiting[(q - 3) % 8]) {
            uint32_t unused;
            tree.Insert(q - 3, buckets[(q - 3) % 8], oldest, &unused);
        }
        if (q + 2 <= last) buckets[(q + 2) % 8] = tree.Bucket(q + 2);
        uint32_t bucket = buckets[q % 8];
        bool shared = (q >= 1 && buckets[(q - 1) % 8] == bucket) ||
                      (q >= 2 && buckets[(q - 2) % 8] == bucket) ||
                      (q + 1 <= last && buckets[(q + 1) % 8] == bucket) ||
                      (q + 2 <= last && buckets[(q + 2) % 8] == bucket);
        waiting[q % 8] = shared;
        uint32_t distance = 0;
        uint32_t length = shared ? tree.Search(q, bucket, oldest, &distance)
                                 : tree.Insert(q, bucket, oldest, &distance);
        if (length >= kMinLength) {
            lengths[q] = uint8_t(length);
            distances[q] = uint16_t(distance);
        }
    }
}

bool CompressStream(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                    uint64_t* tokenBits) {
    out.clear();
    if (size > 0xFFFFFFFFu) return false;
    uint32_t n = uint32_t(size);
    std::vector<uint8_t> choice(n);  // the longest match, then the chosen length (0: literal)
    std::vector<uint16_t> distances(n);
    FindLongestMatches(data, n, choice.data(), distances.data());

    // cost[i] never grows with i: a parse of the input from i gives one
    // from i + 1 that is no longer (drop a leading literal, shorten a
    // leading match by one at the same distance, or turn a match of 3 into
    // two literals of 18 bits together). So of all the matches at i the
    // longest is the cheapest, and only it competes with the literal; on a
    // tie the match wins, since fewer tokens decode faster.
    constexpr uint32_t kRing = 32;  // more than the longest step of 18
    uint64_t cost[kRing] = {};
    for (uint32_t i = n; i-- > 0;) {
        uint64_t viaLiteral = kLiteralBits + cost[(i + 1) % kRing];
        uint32_t length = choice[i];
        uint64_t viaMatch = length ? kMatchBits + cost[(i + length) % kRing] : viaLiteral + 1;
        if (viaMatch <= viaLiteral) {
            cost[i % kRing] = viaMatch;
        } else {
            cost[i % kRing] = viaLiteral;
            choice[i] = 0;
        }
    }
    uint64_t bits = cost[0];
    if (tokenBits) *tokenBits = bits;

    out.resize(archive::kStreamHeaderSize + size_t((bits + 15) / 16) * 2);
    memcpy(out.data(), archive::kStreamMagic, 4);
    out[4] = uint8_t(n >> 24);
    out[5] = uint8_t(n >> 16);
    out[6] = uint8_t(n >> 8);
    out[7] = uint8_t(n);
    BitWriter writer(out.data() + archive::kStreamHeaderSize);
    for (uint32_t i = 0; i < n;) {
        uint32_t length = choice[i];
        if (length == 0) {
            writer.Put(data[i], 9);  // flag 0 and the byte
            ++i;
        } else {
            uint32_t field =
                (1u << 17) | (uint32_t(distances[i] - kMinDistance) << 4) | (length - kMinLength);
            writer.Put(field, 18);
            i += length;
        }
    }
    writer.Finish();
    return true;
}

}  // namespace parvelc
