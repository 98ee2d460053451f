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
// Parsing: forwards, position after position as the match finder yields
// them (see ForwardParse), so that only a short stretch of positions is held
// at any time, never an array the size of the input.
#include "tools/parvelc/compressor.h"

#include <string.h>

// Worker threads where the standard library has them (not in the
// Windows build's thread model).
#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#define PARVELC_THREADS 1
#include <deque>
#include <future>
#include <thread>
#endif

#include "format/archive_format.h"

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
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(uint32_t value, uint32_t bits) {
        buffer_ = (buffer_ << bits) | value;
        count_ += bits;
        while (count_ >= 16) {
            count_ -= 16;
            uint32_t word = uint32_t(buffer_ >> count_) & 0xFFFF;
            out_.push_back(uint8_t(word >> 8));
            out_.push_back(uint8_t(word));
        }
    }
    // Completes the last word with zero bits.
    void Finish() {
        if (count_ > 0) Put(0, 16 - count_);
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t buffer_ = 0;
    uint32_t count_ = 0;
};

// The longest match at each position, position after position. Each
// position must be in its tree from 3 steps later on, and not before: the
// next two positions may not copy from it. Mostly they use other trees, and
// then a position goes in at once, in the walk that searches it. A position
// that shares its tree with one of its two neighbours on either side waits
// 3 steps and is searched on its own; so within one tree positions still go
// in in order.
class MatchScanner {
  public:
    // Starts at position `first`: the positions before it are not in the
    // trees, so matches are complete from first + 8,194 on.
    MatchScanner(const uint8_t* data, uint32_t size, uint32_t first = 0)
        : tree_(data, size),
          last_(size >= kMinLength ? size - kMinLength : 0),
          any_(size >= kMinLength) {
        for (uint32_t p = first; p < first + 2 && any_ && p <= last_; ++p)
            buckets_[p % 8] = tree_.Bucket(p);
        for (uint32_t p = first; p-- > 0 && p + 3 >= first;)
            buckets_[p % 8] = ~0u;  // no bucket: not in any tree
    }

    // The longest match at q (0 when there is none) and its distance; q runs
    // from `first` up by one on each call.
    uint32_t At(uint32_t q, uint32_t* distance) {
        *distance = 0;
        if (!any_ || q > last_) return 0;
        uint32_t oldest = q > kMaxDistance ? q - kMaxDistance : 0;
        if (q >= 3 && waiting_[(q - 3) % 8]) {
            uint32_t unused;
            tree_.Insert(q - 3, buckets_[(q - 3) % 8], oldest, &unused);
        }
        if (q + 2 <= last_) buckets_[(q + 2) % 8] = tree_.Bucket(q + 2);
        uint32_t bucket = buckets_[q % 8];
        bool shared = (q >= 1 && buckets_[(q - 1) % 8] == bucket) ||
                      (q >= 2 && buckets_[(q - 2) % 8] == bucket) ||
                      (q + 1 <= last_ && buckets_[(q + 1) % 8] == bucket) ||
                      (q + 2 <= last_ && buckets_[(q + 2) % 8] == bucket);
        waiting_[q % 8] = shared;
        uint32_t length = shared ? tree_.Search(q, bucket, oldest, distance)
                                 : tree_.Insert(q, bucket, oldest, distance);
        return length >= kMinLength ? length : 0;
    }

  private:
    MatchTree tree_;
    uint32_t last_;  // the last position with a tree
    bool any_;
    bool waiting_[8] = {};
    uint32_t buckets_[8] = {};  // the buckets of positions q - 3 to q + 2
};

// The matches of the input, chunk by chunk, found ahead of the parse on
// worker threads where the build has them. Each chunk's scanner starts
// 8,194 positions before the chunk, so its matches are the longest in the
// whole window; the chunks are fixed by `chunk` alone, so the stream does
// not depend on the number of threads.
class MatchSource {
  public:
    MatchSource(const uint8_t* data, uint32_t size, uint32_t chunk)
        : data_(data), size_(size), chunk_(chunk < 1024 ? 1024 : chunk) {
#ifdef PARVELC_THREADS
        unsigned cores = std::thread::hardware_concurrency();
        ahead_ = cores > 4 ? 4 : (cores < 1 ? 1 : cores);
#endif
    }

    // The longest match at q and its distance; q runs from 0 up by one.
    uint32_t At(uint32_t q, uint32_t* distance) {
        if (q >= end_) Advance();
        *distance = current_.distance[q - start_];
        return current_.length[q - start_];
    }

  private:
    struct Chunk {
        std::vector<uint8_t> length;
        std::vector<uint16_t> distance;
    };

    static Chunk Find(const uint8_t* data, uint32_t size, uint32_t start, uint32_t end) {
        Chunk chunk;
        chunk.length.resize(end - start);
        chunk.distance.resize(end - start);
        uint32_t first = start > kMaxDistance ? start - kMaxDistance : 0;
        MatchScanner scanner(data, size, first);
        uint32_t distance = 0;
        for (uint32_t q = first; q < start; ++q)
            scanner.At(q, &distance);
        for (uint32_t q = start; q < end; ++q) {
            chunk.length[q - start] = uint8_t(scanner.At(q, &distance));
            chunk.distance[q - start] = uint16_t(distance);
        }
        return chunk;
    }

    void Advance() {
        start_ = end_;
        end_ = size_ - start_ > chunk_ ? start_ + chunk_ : size_;
#ifdef PARVELC_THREADS
        // The chunk wanted now, and the next few, are being found meanwhile
        // (an input of one chunk is not worth a thread).
        if (start_ == 0 && end_ == size_) {
            current_ = Find(data_, size_, start_, end_);
            return;
        }
        while (queued_.size() < ahead_ + 1 && queuedEnd_ < size_) {
            uint32_t from = queuedEnd_;
            uint32_t to = size_ - from > chunk_ ? from + chunk_ : size_;
            queued_.push_back(std::async(std::launch::async, Find, data_, size_, from, to));
            queuedEnd_ = to;
        }
        current_ = queued_.front().get();
        queued_.pop_front();
#else
        current_ = Find(data_, size_, start_, end_);
#endif
    }

    const uint8_t* data_;
    uint32_t size_;
    uint32_t chunk_;
    uint32_t start_ = 0;
    uint32_t end_ = 0;
    Chunk current_;
#ifdef PARVELC_THREADS
    unsigned ahead_ = 1;
    uint32_t queuedEnd_ = 0;
    std::deque<std::future<Chunk>> queued_;
#endif
};

// The parse, forwards: cost[j] is the fewest bits that encode the input up
// to j, the cheaper of a literal from j - 1 and a match from some i that
// reaches j. Each position keeps the length of the token that ends there
// (its step back) and the distance of the match found at it, but only
// since the last position that every optimal path found so far shares:
// there the tokens before it are final and are written out. Every path to
// the end passes one of the last 18 positions (no token is longer), so when
// the paths back from those 18 meet, the part behind the meeting point is
// the same for all of them.
class ForwardParse {
  public:
    ForwardParse(const uint8_t* data, uint32_t size, const CompressOptions& options,
                 BitWriter& writer)
        : data_(data),
          size_(size),
          block_(options.settleBlock < 64 ? 64 : options.settleBlock),
          chunk_(options.matchChunk),
          writer_(writer) {
        for (uint64_t& c : pending_)
            c = kNever;
        pending_[0] = 0;
        nextSettle_ = block_ + kMaxLength;
    }

    uint64_t Run() {
        MatchSource scanner(data_, size_, chunk_);
        for (uint32_t q = 0;; ++q) {
            uint64_t cost = pending_[q % kRing];
            pending_[q % kRing] = kNever;
            Keep(q, pendingStep_[q % kRing]);
            if (q == size_) {
                WriteUpTo(q);
                return cost;
            }
            uint32_t distance = 0;
            uint32_t length = scanner.At(q, &distance);
            distance_[q - base_] = uint16_t(distance);
            // On a tie between matches the latest start wins, so that the
            // paths to neighbouring positions soon share their steps (in a
            // run of one byte they would otherwise run side by side for
            // ever); a literal, which comes last, must be strictly cheaper,
            // so ties go to the match (fewer tokens decode faster).
            for (uint32_t l = kMinLength; l <= length; ++l) {
                uint32_t slot = (q + l) % kRing;
                if (cost + kMatchBits <= pending_[slot]) {
                    pending_[slot] = cost + kMatchBits;
                    pendingStep_[slot] = uint8_t(l);
                }
            }
            uint32_t next = (q + 1) % kRing;
            if (cost + kLiteralBits < pending_[next]) {
                pending_[next] = cost + kLiteralBits;
                pendingStep_[next] = 1;
            }
            if (q >= nextSettle_) {
                Settle(q);
                // Should the paths not have met, the next attempt waits
                // until the stretch has doubled, so the walks cost little.
                uint32_t stretch = q - base_;
                nextSettle_ = stretch < block_ / 2 ? base_ + block_ : q + stretch;
            }
        }
    }

  private:
    static constexpr uint32_t kRing = 32;  // more than the longest step of 18
    static constexpr uint64_t kNever = ~uint64_t(0);

    // Notes the step back from q, growing the kept stretch when needed.
    void Keep(uint32_t q, uint8_t step) {
        size_t at = q - base_;
        if (at >= step_.size()) {
            step_.resize(at + block_ + kMaxLength + 1);
            distance_.resize(step_.size());
            mark_.resize(step_.size());
        }
        step_[at] = step;
        distance_[at] = 0;
    }

    // Positions up to q are final: finds where the paths back from the last
    // 18 meet and writes the tokens before that point.
    void Settle(uint32_t q) {
        if (++epoch_ == 0) {
            memset(mark_.data(), 0, mark_.size());
            epoch_ = 1;
        }
        for (uint32_t j = q; j > base_; j -= step_[j - base_])
            mark_[j - base_] = epoch_;
        mark_[0] = epoch_;
        uint32_t meet = q;
        for (uint32_t j = q - 1; j + kMaxLength > q; --j) {
            uint32_t k = j;
            while (mark_[k - base_] != epoch_)
                k -= step_[k - base_];
            if (k < meet) meet = k;
        }
        WriteUpTo(meet);
    }

    // Writes the tokens of the path back from `end` (which passes base_)
    // and makes `end` the new start of the kept stretch.
    void WriteUpTo(uint32_t end) {
        path_.clear();
        for (uint32_t j = end; j > base_; j -= step_[j - base_])
            path_.push_back(j);
        uint32_t from = base_;
        for (size_t k = path_.size(); k-- > 0;) {
            uint32_t to = path_[k];
            uint32_t length = to - from;
            if (length == 1) {
                writer_.Put(data_[from], kLiteralBits);  // flag 0 and the byte
            } else {
                uint32_t distance = distance_[from - base_];
                writer_.Put((1u << 17) | ((distance - kMinDistance) << 4) | (length - kMinLength),
                            kMatchBits);
            }
            from = to;
        }
        size_t keep = end - base_;
        size_t kept = step_.size() - keep;
        memmove(step_.data(), step_.data() + keep, kept);
        memmove(distance_.data(), distance_.data() + keep, kept * sizeof(uint16_t));
        base_ = end;
    }

    const uint8_t* data_;
    uint32_t size_;
    uint32_t block_;
    uint32_t chunk_;
    BitWriter& writer_;
    uint32_t base_ = 0;  // the first kept position, the end of the tokens written
    uint64_t pending_[kRing];
    uint8_t pendingStep_[kRing] = {};
    std::vector<uint8_t> step_;       // the step back from each kept position
    std::vector<uint16_t> distance_;  // the distance of the match found there
    std::vector<uint8_t> mark_;       // marks of the path walked last
    uint8_t epoch_ = 0;
    uint32_t nextSettle_ = 0;
    std::vector<uint32_t> path_;
};

}  // namespace

void FindLongestMatches(const uint8_t* data, uint32_t size, uint8_t* lengths, uint16_t* distances) {
    MatchScanner scanner(data, size);
    for (uint32_t q = 0; q < size; ++q) {
        uint32_t distance = 0;
        lengths[q] = uint8_t(scanner.At(q, &distance));
        distances[q] = uint16_t(distance);
    }
}

bool CompressStreamWith(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                        uint64_t* tokenBits, const CompressOptions& options) {
    out.clear();
    if (size > 0xFFFFFFFFu) return false;
    uint32_t n = uint32_t(size);
    // Room for the worst case (every byte a literal); pages not written to
    // cost no memory.
    out.reserve(archive::kStreamHeaderSize + size_t(n) * kLiteralBits / 8 + 4);
    out.insert(out.end(), archive::kStreamMagic, archive::kStreamMagic + 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(n >> shift));
    BitWriter writer(out);
    ForwardParse parse(data, n, options, writer);
    uint64_t bits = parse.Run();
    writer.Finish();
    if (tokenBits) *tokenBits = bits;
    return true;
}

bool CompressStream(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                    uint64_t* tokenBits) {
    return CompressStreamWith(data, size, out, tokenBits, CompressOptions());
}

}  // namespace parvelc
