// The compressor: the exact stream layout, the optimality of its parse
// against an exhaustive search, its match finder against a naive one across
// the window's edges, and round trips through the runtime's decoder.
#include "tools/parvelc/compressor.h"

#include <stdint.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/archive_format.h"
#include "format/stream_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The fewest token bits over every valid token sequence: at each position a
// literal, or a match of any length 3..18 from any distance 3..8,194 that
// copies the right bytes, found by trying them all.
uint64_t ExhaustiveMinimumBits(const Bytes& data) {
    size_t n = data.size();
    std::vector<uint64_t> cost(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        uint64_t best = 9 + cost[i + 1];
        for (size_t distance = 3; distance <= 8194 && distance <= i; ++distance) {
            for (size_t length = 1; length <= 18 && i + length <= n; ++length) {
                if (data[i + length - 1] != data[i + length - 1 - distance]) break;
                if (length >= 3) best = std::min(best, 18 + cost[i + length]);
            }
        }
        cost[i] = best;
    }
    return cost[0];
}

// The longest valid match at each position, by comparing with every
// distance.
std::vector<uint32_t> NaiveLongestMatches(const Bytes& data) {
    size_t n = data.size();
    std::vector<uint32_t> longest(n, 0);
    for (size_t i = 0; i < n; ++i) {
        uint32_t best = 0;
        for (size_t distance = 3; distance <= 8194 && distance <= i && best < 18; ++distance) {
            uint32_t length = 0;
            while (length < 18 && i + length < n && data[i + length] == data[i + length - distance])
                ++length;
            if (length > best) best = length;
        }
        longest[i] = best >= 3 ? best : 0;
    }
    return longest;
}

// The cheapest parse given the longest match at each position.
uint64_t MinimumBitsFromLongest(const std::vector<uint32_t>& longest) {
    size_t n = longest.size();
    std::vector<uint64_t> cost(n + 1, 0);
    for (size_t i = n; i-- > 0;) {
        uint64_t best = 9 + cost[i + 1];
        for (uint32_t length = 3; length <= longest[i]; ++length)
            best = std::min(best, 18 + cost[i + length]);
        cost[i] = best;
    }
    return cost[0];
}

Bytes Decode(const Bytes& stream, size_t size) {
    Bytes output(size + 1, 0xEE);  // one guard byte behind the block
    int result =
        StreamDecoder(stream.data(), uint32_t(stream.size()), output.data(), uint32_t(size));
    EXPECT_EQ(result, kDecodeOk);
    EXPECT_EQ(output[size], 0xEE) << "the decoder wrote past its block";
    output.resize(size);
    return output;
}

Bytes RandomBytes(std::mt19937& random, size_t size, int alphabet) {
    Bytes data(size);
    for (uint8_t& byte : data)
        byte = uint8_t('a' + random() % alphabet);
    return data;
}

// Compresses, checks the stream's frame and that it decodes to the input;
// returns the token bits.
uint64_t CompressAndCheck(const Bytes& data) {
    Bytes stream;
    uint64_t bits = 0;
    EXPECT_TRUE(parvelc::CompressStream(data.data(), data.size(), stream, &bits));
    EXPECT_EQ(stream.size(), 8 + (bits + 15) / 16 * 2) << "tokens packed into whole 16-bit words";
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), FromText("KZ01"));
    uint32_t length = uint32_t(stream[4]) << 24 | uint32_t(stream[5]) << 16 |
                      uint32_t(stream[6]) << 8 | stream[7];
    EXPECT_EQ(length, data.size());
    EXPECT_EQ(Decode(stream, data.size()), data);
    return bits;
}

TEST(CompressorTest, WritesTheStreamOfTheWorkedExample) {
    Bytes data = FromText("abcabcabcd");
    Bytes stream;
    uint64_t bits = 0;
    ASSERT_TRUE(parvelc::CompressStream(data.data(), data.size(), stream, &bits));
    EXPECT_EQ(bits, 54u);
    Bytes expected = {0x4B, 0x5A, 0x30, 0x31, 0x00, 0x00, 0x00, 0x0A,
                      0x30, 0x98, 0x8C, 0x70, 0x00, 0x19, 0x90, 0x00};
    EXPECT_EQ(stream, expected);
}

TEST(CompressorTest, EmptyInputIsTheHeaderAlone) {
    Bytes stream;
    uint64_t bits = 99;
    ASSERT_TRUE(parvelc::CompressStream(nullptr, 0, stream, &bits));
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(stream, (Bytes{0x4B, 0x5A, 0x30, 0x31, 0, 0, 0, 0}));
}

TEST(CompressorTest, LengthFieldIsBigEndian) {
    Bytes data(0x012345, 'x');
    Bytes stream;
    ASSERT_TRUE(parvelc::CompressStream(data.data(), data.size(), stream));
    EXPECT_EQ(Bytes(stream.begin() + 4, stream.begin() + 8), (Bytes{0x00, 0x01, 0x23, 0x45}));
    EXPECT_EQ(Decode(stream, data.size()), data);
}

TEST(CompressorTest, ShortRunsUseTheSmallestDistance) {
    // Distances 1 and 2 do not exist: "aaaa" is four literals, "aaaaaa"
    // three literals and a match of 3 at distance 3.
    EXPECT_EQ(CompressAndCheck(FromText("aaaa")), 36u);
    EXPECT_EQ(CompressAndCheck(FromText("aaaaa")), 45u);
    EXPECT_EQ(CompressAndCheck(FromText("aaaaaa")), 45u);
    // Three literals, then 18 + 18 + 3 bytes of matches.
    EXPECT_EQ(CompressAndCheck(Bytes(42, 'z')), 27u + 3 * 18);
}

TEST(CompressorTest, ParseIsOptimalOnSmallInputs) {
    std::mt19937 random(20240601);
    int cases = 0;
    for (int alphabet : {1, 2, 3, 4, 26}) {
        for (size_t size = 0; size <= 64; ++size) {
            for (int repeat = 0; repeat < 40; ++repeat) {
                Bytes data = RandomBytes(random, size, alphabet);
                ASSERT_EQ(CompressAndCheck(data), ExhaustiveMinimumBits(data))
                    << "alphabet " << alphabet << ", input "
                    << std::string(data.begin(), data.end());
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 5 * 65 * 40);
}

TEST(CompressorTest, ParseIsOptimalOnStructuredInputs) {
    // Repeats with variations: matches of every length compete.
    std::mt19937 random(7);
    for (int repeat = 0; repeat < 300; ++repeat) {
        Bytes word = RandomBytes(random, 2 + random() % 6, 3);
        Bytes data;
        while (data.size() < 80) {
            data.insert(data.end(), word.begin(), word.end());
            if (random() % 3 == 0) data.push_back(uint8_t('a' + random() % 4));
        }
        ASSERT_EQ(CompressAndCheck(data), ExhaustiveMinimumBits(data))
            << std::string(data.begin(), data.end());
    }
}

TEST(CompressorTest, MatchFinderAgreesWithNaiveSearchAcrossTheWindow) {
    // Inputs longer than the window, over small alphabets so that matches
    // of all lengths occur at all distances.
    std::mt19937 random(99);
    for (int alphabet : {2, 3, 5}) {
        Bytes data = RandomBytes(random, 12000, alphabet);
        std::vector<uint8_t> lengths(data.size());
        std::vector<uint16_t> distances(data.size());
        parvelc::FindLongestMatches(data.data(), uint32_t(data.size()), lengths.data(),
                                    distances.data());
        std::vector<uint32_t> expected = NaiveLongestMatches(data);
        for (size_t i = 0; i < data.size(); ++i) {
            ASSERT_EQ(lengths[i], expected[i]) << "position " << i << ", alphabet " << alphabet;
            if (lengths[i] == 0) continue;
            uint32_t distance = distances[i];
            ASSERT_GE(distance, 3u);
            ASSERT_LE(distance, 8194u);
            ASSERT_LE(distance, i);
            for (uint32_t k = 0; k < lengths[i]; ++k)
                ASSERT_EQ(data[i + k], data[i + k - distance]) << "position " << i;
        }
        // And the whole parse is the cheapest one those matches allow.
        EXPECT_EQ(CompressAndCheck(data), MinimumBitsFromLongest(expected));
    }
}

TEST(CompressorTest, WindowEndsAtDistance8194) {
    std::mt19937 random(5);
    for (size_t start : {0u, 100u, 20000u}) {
        for (size_t distance : {8193u, 8194u, 8195u, 9000u}) {
            // Filler bytes that share nothing with the block of 18 letters,
            // the block, more filler, and the block again `distance` bytes
            // after its first copy.
            auto filler = [&](Bytes& data, size_t until) {
                while (data.size() < until)
                    data.push_back(uint8_t(0x80 + random() % 100));
            };
            Bytes block = RandomBytes(random, 18, 26);
            Bytes data;
            filler(data, start);
            data.insert(data.end(), block.begin(), block.end());
            filler(data, start + distance);
            data.insert(data.end(), block.begin(), block.end());
            std::vector<uint8_t> lengths(data.size());
            std::vector<uint16_t> distances(data.size());
            parvelc::FindLongestMatches(data.data(), uint32_t(data.size()), lengths.data(),
                                        distances.data());
            size_t second = start + distance;
            if (distance <= 8194) {
                EXPECT_EQ(lengths[second], 18u) << start << " " << distance;
                EXPECT_EQ(distances[second], distance);
            } else {
                EXPECT_EQ(lengths[second], 0u) << start << " " << distance;
            }
            CompressAndCheck(data);
        }
    }
}

TEST(CompressorTest, MatchesNearTheEndOfTheInput) {
    // Keys shorter than 18 bytes at the end must still order correctly.
    std::mt19937 random(11);
    for (int repeat = 0; repeat < 200; ++repeat) {
        Bytes data = RandomBytes(random, 30 + random() % 40, 2);
        data.insert(data.end(), data.end() - 10, data.end());
        std::vector<uint32_t> expected = NaiveLongestMatches(data);
        std::vector<uint8_t> lengths(data.size());
        std::vector<uint16_t> distances(data.size());
        parvelc::FindLongestMatches(data.data(), uint32_t(data.size()), lengths.data(),
                                    distances.data());
        for (size_t i = 0; i < data.size(); ++i)
            ASSERT_EQ(lengths[i], expected[i]) << i;
    }
}

TEST(CompressorTest, RoundTripsLargeInputs) {
    std::mt19937 random(3);
    Bytes text;
    const char* words[] = {"WinWait", ", ",    "Untitled", " - Notepad", "\r\n", "Send",
                           "{ENTER}", "Sleep", "100",      "IfWinExist", "%x%",  "Gosub"};
    while (text.size() < 1 << 20) {
        const char* word = words[random() % 12];
        text.insert(text.end(), word, word + strlen(word));
    }
    uint64_t bits = CompressAndCheck(text);
    EXPECT_LT(bits / 8, text.size() / 3) << "repetitive text compresses well";

    Bytes noise(300000);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    EXPECT_LE(CompressAndCheck(noise), noise.size() * 9);

    Bytes zeros(1 << 20, 0);
    CompressAndCheck(zeros);
}

}  // namespace

TEST(CompressorTest, TheParseInBlocksAndChunksStaysOptimal) {
    // The parse writes tokens out whenever the cheapest paths meet; how
    // often it looks must not change the stream, also where paths run side
    // by side for long (runs of one byte, tiny alphabets).
    std::mt19937 random(11);
    std::vector<Bytes> inputs = {Bytes(20000, 'x'), RandomBytes(random, 12000, 2),
                                 RandomBytes(random, 12000, 5), RandomBytes(random, 5000, 256)};
    Bytes pattern;
    for (int i = 0; pattern.size() < 30000; ++i) {
        const std::string line = "Send, item " + std::to_string(i % 97) + "{ENTER}\r\n";
        pattern.insert(pattern.end(), line.begin(), line.end());
    }
    inputs.push_back(pattern);
    for (const Bytes& data : inputs) {
        Bytes whole;
        uint64_t bits = 0;
        ASSERT_TRUE(parvelc::CompressStream(data.data(), data.size(), whole, &bits));
        EXPECT_EQ(bits, MinimumBitsFromLongest(NaiveLongestMatches(data)));
        EXPECT_EQ(Decode(whole, data.size()), data);
        for (uint32_t block : {64u, 100u, 1000u}) {
            Bytes stream;
            parvelc::CompressOptions options;
            options.settleBlock = block;
            ASSERT_TRUE(
                parvelc::CompressStreamWith(data.data(), data.size(), stream, nullptr, options));
            EXPECT_EQ(stream, whole) << "block " << block << ", size " << data.size();
        }
        // Matches found chunk by chunk, each chunk's finder started a window
        // ahead of it: still the cheapest stream.
        for (uint32_t chunk : {1024u, 3000u}) {
            Bytes stream;
            uint64_t chunkBits = 0;
            parvelc::CompressOptions options;
            options.matchChunk = chunk;
            options.settleBlock = 100;
            ASSERT_TRUE(
                parvelc::CompressStreamWith(data.data(), data.size(), stream, &chunkBits, options));
            EXPECT_EQ(chunkBits, bits) << "chunk " << chunk << ", size " << data.size();
            EXPECT_EQ(Decode(stream, data.size()), data) << "chunk " << chunk;
        }
    }
}
