// StreamDecoder: the format's worked example and edge cases, refusal of
// broken streams without reading or writing outside the blocks, and
// agreement with the step-by-step reference decoder on random streams.
#include "format/stream_decoder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "tests/fuzz/archive_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::EncodeStream;
using fixtures::Literal;
using fixtures::Match;
using fixtures::Token;

// Bytes placed at the very end of readable, writable memory: the page behind
// them is inaccessible, so a single byte read or written past the block
// crashes the test. Memory before the block is filled with a guard pattern.
class GuardedBlock {
  public:
    // The size is rounded down to whole pages and two pages are added, so more than one page of
    // guard lies in front of the block. With 4096-byte pages, a size of 10 gives 8192 usable bytes
    // and the block starts at offset 8182; a size of 4096 gives 12288 and offset 8192.
    explicit GuardedBlock(size_t size) : size_(size) {
        page_ = size_t(sysconf(_SC_PAGESIZE));
        usable_ = (size / page_ + 2) * page_;
        base_ = static_cast<uint8_t*>(mmap(nullptr, usable_ + page_, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + usable_, page_, PROT_NONE);
        memset(base_, kGuard, usable_);
    }
    GuardedBlock(const Bytes& bytes) : GuardedBlock(bytes.size()) {
        // An empty vector may hand out a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) memcpy(data(), bytes.data(), bytes.size());
    }
    ~GuardedBlock() { munmap(base_, usable_ + page_); }
    // The block ends exactly where the inaccessible page begins, so its start moves with its size
    // and need not be aligned.
    uint8_t* data() { return base_ + usable_ - size_; }
    uint32_t size() const { return uint32_t(size_); }
    // Whether the bytes in front of the block still hold the guard pattern.
    bool FrontIntact() const {
        for (size_t i = 0; i < usable_ - size_; ++i) {
            if (base_[i] != kGuard) return false;
        }
        return true;
    }
    // Tells whether the block itself still holds the pattern, which shows that a refusal wrote no
    // output. An empty block counts as untouched.
    bool AllGuard() {
        for (size_t i = 0; i < size_; ++i) {
            if (data()[i] != kGuard) return false;
        }
        return true;
    }
    Bytes Contents() { return Bytes(data(), data() + size_); }

    static constexpr uint8_t kGuard = 0xEE;

  private:
    size_t size_, page_, usable_;
    uint8_t* base_;
};

struct Decoded {
    int result;
    Bytes output;
    bool outputUntouched;
};

// Gives the decoder blocks of exactly the stated sizes. An access past the end of either one
// crashes, while a write in front of the output is found afterwards by the changed pattern.
Decoded Decode(const Bytes& stream, uint32_t outputSize) {
    GuardedBlock in(stream);
    GuardedBlock out(outputSize);
    int result = StreamDecoder(in.data(), in.size(), out.data(), out.size());
    EXPECT_TRUE(out.FrontIntact());
    return Decoded{result, out.Contents(), out.AllGuard()};
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The first four bytes are KZ01 and the next four the output size, 10, high byte first. Then come
// the tokens, high bit first: a literal is a 0 bit and its 8 bits, so abc takes 27 bits. The match
// is a 1 bit, 13 bits of distance less 3 and 4 bits of length less 3, here 0 and 3 for Match(3,
// 6). The literal d brings the count to 54 of 64 bits, which leaves 10 bits of padding.
const Bytes kWorkedExample = {0x4B, 0x5A, 0x30, 0x31, 0x00, 0x00, 0x00, 0x0A,
                              0x30, 0x98, 0x8C, 0x70, 0x00, 0x19, 0x90, 0x00};

// `count` copies of `token`, then `middle`, then `count2` more copies.
std::vector<Token> Repeat(Token token, size_t count, std::vector<Token> middle, size_t count2) {
    std::vector<Token> t(count, token);
    t.insert(t.end(), middle.begin(), middle.end());
    t.insert(t.end(), count2, token);
    return t;
}

TEST(StreamDecoder, WorkedExampleDecodes) {
    Decoded d = Decode(kWorkedExample, 10);
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_EQ("abcabcabcd", Text(d.output));
}

TEST(StreamDecoder, TestEncoderWritesTheWorkedExample) {
    // Many later tests build their streams with EncodeStream, so it is tied here to fixed bytes,
    // header and zero padding included.
    std::vector<Token> tokens = {Literal('a'), Literal('b'), Literal('c'), Match(3, 6),
                                 Literal('d')};
    EXPECT_EQ(kWorkedExample, EncodeStream(tokens, 10));
}

TEST(StreamDecoder, EmptyStreamGivesEmptyOutput) {
    Bytes header = {0x4B, 0x5A, 0x30, 0x31, 0, 0, 0, 0};
    EXPECT_EQ(kDecodeOk, Decode(header, 0).result);
    Bytes withPadding = header;
    withPadding.insert(withPadding.end(), {0xFF, 0xFF});
    EXPECT_EQ(kDecodeOk, Decode(withPadding, 0).result);
}

TEST(StreamDecoder, OverlappingMatchRepeatsTheLastBytes) {
    // Only three bytes exist when the copy of 18 begins, so from its fourth byte on it reads what
    // it has itself just written. Copying the source as one block would fail here.
    Bytes stream = EncodeStream({Literal('x'), Literal('y'), Literal('z'), Match(3, 18)}, 21);
    Decoded d = Decode(stream, 21);
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_EQ("xyzxyzxyzxyzxyzxyzxyz", Text(d.output));
}

TEST(StreamDecoder, OddSizeEndsInHalfAWord) {
    // The worked example's last byte is pure padding: without it the
    // stream still decodes.
    Bytes odd(kWorkedExample.begin(), kWorkedExample.end() - 1);
    Decoded d = Decode(odd, 10);
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_EQ("abcabcabcd", Text(d.output));
    // One more literal needs bits of the missing byte: the input ended early.
    Bytes longer = EncodeStream(
        {Literal('a'), Literal('b'), Literal('c'), Match(3, 6), Literal('d'), Literal('e')}, 11);
    // Six tokens take 63 bits, which fill 8 bytes behind the 8-byte header. Without the last byte
    // 56 bits remain, and the sixth token, which starts after 54, has only two of its nine.
    ASSERT_EQ(16u, longer.size());
    Bytes cut(longer.begin(), longer.end() - 1);
    EXPECT_EQ(kDecodeDamaged, Decode(cut, 11).result);
    EXPECT_EQ(kDecodeOk, Decode(longer, 11).result);
}

TEST(StreamDecoder, PaddingBitsAreIgnored) {
    std::vector<Token> tokens = {Literal('a'), Literal('b'), Literal('c'), Match(3, 6),
                                 Literal('d')};
    Bytes ones = EncodeStream(tokens, 10, true);
    // This byte lies wholly in the padding, so 0xFF proves that the encoder did fill it with ones.
    EXPECT_EQ(0xFF, ones.back());
    Decoded d = Decode(ones, 10);
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_EQ("abcabcabcd", Text(d.output));
}

TEST(StreamDecoder, WrongMagicWritesNothing) {
    const Bytes cases[] = {
        {'K', 'Z', '0', '2', 0, 0, 0, 1, 0x30, 0x80},
        {'k', 'z', '0', '1', 0, 0, 0, 1, 0x30, 0x80},
        {'K', 'Z', '0'},
        {},
    };
    // An output of one byte is offered so that a stray write would show. A stream too short to
    // hold the magic gets the same answer as a wrong one.
    for (const Bytes& stream : cases) {
        Decoded d = Decode(stream, 1);
        EXPECT_EQ(kDecodeBadMagic, d.result) << stream.size();
        EXPECT_TRUE(d.outputUntouched);
    }
}

TEST(StreamDecoder, RefusesBrokenStreams) {
    auto abc = [](std::vector<Token> more) {
        std::vector<Token> t = {Literal('a'), Literal('b'), Literal('c')};
        t.insert(t.end(), more.begin(), more.end());
        return t;
    };
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t outputSize;
    };
    // The magic is right in these cases, so the answer is damaged rather than bad magic. After the
    // three bytes of abc, Match(4, 3) would start one byte before the output, and Match(3, 4)
    // would make 7 bytes where 6 fit.
    const Case cases[] = {
        {"match before any output", EncodeStream({Match(3, 3)}, 3), 3},
        {"match one byte before the start", EncodeStream(abc({Match(4, 3)}), 6), 6},
        {"longest distance at the start", EncodeStream({Match(8194, 18)}, 18), 18},
        {"match running past the end", EncodeStream(abc({Match(3, 4)}), 6), 6},
        {"literal past the end", EncodeStream(abc({Literal('d')}), 3), 4},
        {"input ends before the output is complete", EncodeStream(abc({}), 5), 5},
        {"length field larger than the block", EncodeStream(abc({}), 4), 3},
        {"length field smaller than the block", EncodeStream(abc({}), 2), 3},
        {"header cut after the magic", Bytes{'K', 'Z', '0', '1', 0, 0}, 0},
        {"header only, output expected", Bytes{'K', 'Z', '0', '1', 0, 0, 0, 1}, 1},
        {"match before the output, far into a long block",
         EncodeStream(Repeat(Literal('q'), 1000, {Match(8194, 18)}, 300), 1318), 1318},
        {"match one byte before the start of a long block", EncodeStream(abc({Match(4, 3)}), 400),
         400},
        {"match cut in its last bits", Bytes(kWorkedExample.begin(), kWorkedExample.begin() + 13),
         10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kDecodeDamaged, Decode(c.stream, c.outputSize).result) << c.what;
    }
}

TEST(StreamDecoder, EveryDistanceAndLengthMatchesAPlainExpansion) {
    // A long stream that uses all lengths and distances up to the longest,
    // with overlapping and distant matches, checked against a plain expansion.
    std::mt19937 random(7);
    std::vector<Token> tokens;
    uint32_t produced = 0;
    while (produced < 200000) {
        if (produced < 3 || random() % 3 == 0) {
            tokens.push_back(Literal(uint8_t(random())));
            ++produced;
            continue;
        }
        uint32_t maxDistance = produced < 8194 ? produced : 8194;
        // The remainder covers 3 up to the longest distance the output so far allows: with 3 bytes
        // out it is 3 + r % 1, which is 3, and from 8194 bytes on it reaches 3 + 8191, the most
        // that 13 bits can hold.
        uint32_t distance = 3 + random() % (maxDistance - 2);
        if (random() % 4 == 0) distance = 3 + random() % 16;  // overlapping copies
        uint32_t length = 3 + random() % 16;
        tokens.push_back(Match(distance, length));
        produced += length;
    }
    // The random part need not hit both limits together, so the longest match at the longest
    // distance is added by hand.
    tokens.push_back(Match(8194, 18));
    produced += 18;
    Bytes expected = fixtures::ExpandTokens(tokens);
    Decoded d = Decode(EncodeStream(tokens, produced), produced);
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_TRUE(d.output == expected);
}

TEST(StreamDecoder, EveryShortDistanceWithEveryLength) {
    // Overlapping and barely separated copies, each in a long block (fast
    // loop) and at the very end of a short one (careful loop).
    std::mt19937 random(3);
    for (uint32_t distance = 3; distance <= 40; ++distance) {
        for (uint32_t length = 3; length <= 18; ++length) {
            for (size_t after : {size_t(0), size_t(300)}) {
                std::vector<Token> tokens;
                // Five literals more than the distance put the source of the match at offset 5,
                // inside the output.
                for (uint32_t i = 0; i < distance + 5; ++i) {
                    tokens.push_back(Literal(uint8_t(random())));
                }
                tokens.push_back(Match(distance, length));
                for (size_t i = 0; i < after; ++i)
                    tokens.push_back(Literal(uint8_t(random())));
                Bytes expected = fixtures::ExpandTokens(tokens);
                uint32_t total = uint32_t(expected.size());
                Decoded d = Decode(EncodeStream(tokens, total), total);
                ASSERT_EQ(kDecodeOk, d.result) << distance << " " << length;
                ASSERT_TRUE(d.output == expected) << distance << " " << length << " " << after;
            }
        }
    }
}

TEST(StreamDecoder, LongLiteralRunsDecode) {
    // Incompressible data: literals only, then literals between matches.
    std::mt19937 random(9);
    std::vector<Token> tokens;
    for (int i = 0; i < 5000; ++i)
        tokens.push_back(Literal(uint8_t(random())));
    for (int i = 0; i < 2000; ++i) {
        int run = int(random() % 12);
        for (int k = 0; k < run; ++k)
            tokens.push_back(Literal(uint8_t(random())));
        // The distance is at most 4002, which the 5000 leading literals cover from the first match
        // on.
        tokens.push_back(Match(3 + random() % 4000, 3 + random() % 16));
    }
    Bytes expected = fixtures::ExpandTokens(tokens);
    uint32_t total = uint32_t(expected.size());
    Decoded d = Decode(EncodeStream(tokens, total), total);
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_TRUE(d.output == expected);
}

TEST(StreamDecoder, AgreesWithTheReferenceNearTheEndOfTheBlocks) {
    // Short streams end in every bit position, with matches landing on the
    // last bytes of the output, where the fast copies must not run over.
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::vector<Token> tokens;
        uint32_t produced = 0;
        uint32_t target = 3 + random() % 60;
        while (produced < target) {
            uint32_t room = target - produced;
            // A match needs three bytes behind it and room for its shortest length of 3; where
            // either is missing, only a literal fits.
            if (produced < 3 || room < 3 || random() % 2 == 0) {
                tokens.push_back(Literal(uint8_t('a' + random() % 3)));
                ++produced;
            } else {
                uint32_t length = 3 + random() % 16;
                // Cutting the length to the room makes the output end exactly on the target: with
                // 5 bytes left, a length of 12 becomes 5. Room is at least 3 here, so the result
                // is still a valid length.
                if (length > room) length = room;
                // The distance runs from 3 to produced, so the source never begins before the
                // output.
                tokens.push_back(Match(3 + random() % (produced - 2), length));
                produced += length;
            }
        }
        Bytes stream = EncodeStream(tokens, produced, random() % 2 == 0);
        Decoded d = Decode(stream, produced);
        ASSERT_EQ(kDecodeOk, d.result) << round;
        ASSERT_TRUE(d.output == fixtures::ExpandTokens(tokens)) << round;
    }
}

TEST(StreamDecoder, ArbitraryBytesGetTheReferenceResult) {
    // Short and long blocks, so that both loops meet damage.
    std::mt19937 random(5);
    for (int round = 0; round < 6000; ++round) {
        bool longBlock = round % 2 == 1;
        uint32_t total = uint32_t(random() % (longBlock ? 600 : 40));
        // Magic and size are right, so any damage lies in the token bits. The total stays below
        // 600 and fits the two low bytes: 599 is written as 2 and 87.
        Bytes stream = {'K', 'Z', '0', '1', 0, 0, uint8_t(total >> 8), uint8_t(total)};
        size_t extra = random() % (longBlock ? 700 : 40);
        for (size_t i = 0; i < extra; ++i) {
            // Mostly small distances, so that some streams decode.
            stream.push_back(uint8_t(random() % 4 == 0 ? random() : random() & 0x70));
        }
        Bytes expected(total);
        int want = fixtures::ReferenceDecoder::Decode(stream.data(), uint32_t(stream.size()),
                                                      expected.data(), total);
        Decoded d = Decode(stream, total);
        ASSERT_EQ(want, d.result) << round;
        // After a refusal the contents of the output are left open; the result code is compared in
        // each round, and Decode still checks the bounds.
        if (want == kDecodeOk) {
            ASSERT_TRUE(d.output == expected) << round;
        }
    }
}

TEST(StreamDecoder, RoundTripsCompressedText) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "Line " + std::to_string(i) + ": WinWait, Untitled - Notepad, , 5\n";
        if (i % 7 == 0) text += "    Send, {ENTER}\n";
    }
    Bytes data = fixtures::ToBytes(text);
    Bytes stream = fixtures::Compress(data);
    // At 9 bits a literal, a stream without matches would be larger than its text, so less than
    // half the size shows that matches take part in the round trip.
    EXPECT_LT(stream.size(), data.size() / 2);
    Decoded d = Decode(stream, uint32_t(data.size()));
    EXPECT_EQ(kDecodeOk, d.result);
    EXPECT_TRUE(d.output == data);
}

}  // namespace
