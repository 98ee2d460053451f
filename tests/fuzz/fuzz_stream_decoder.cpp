// Fuzz target: the stream decoder on arbitrary input. The output block gets
// the size the stream's length field asks for (capped), so that well-formed
// streams decode; the result must equal the step-by-step reference decoder,
// and a refused magic must leave the output untouched. AddressSanitizer
// catches any read or write outside the two exact-size blocks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "format/stream_decoder.h"
#include "tests/fuzz/archive_fixtures.h"

namespace {

constexpr uint32_t kMaxOutput = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    uint32_t outputSize = 0;
    if (size >= 8) {
        outputSize = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 |
                     uint32_t(data[7]);
    }
    // No stream gives more than one byte per bit: a larger block could only
    // be refused, so the size is folded into what the input could fill.
    uint64_t limit = uint64_t(size) * 8 + 64;
    if (limit > kMaxOutput) limit = kMaxOutput;
    if (outputSize > limit) outputSize = uint32_t(outputSize % (limit + 1));

    // Exact-size copies, so that one byte beyond either block is caught.
    uint8_t* input = static_cast<uint8_t*>(malloc(size == 0 ? 1 : size));
    if (size != 0) memcpy(input, data, size);
    uint8_t* output = static_cast<uint8_t*>(malloc(outputSize == 0 ? 1 : outputSize));
    memset(output, 0xA5, outputSize);
    std::vector<uint8_t> expected(outputSize);

    int result = StreamDecoder(input, uint32_t(size), output, outputSize);
    int reference =
        fixtures::ReferenceDecoder::Decode(input, uint32_t(size), expected.data(), outputSize);
    if (result != reference) abort();
    if (result == kDecodeOk && outputSize != 0 &&
        memcmp(output, expected.data(), outputSize) != 0) {
        abort();
    }
    if (result == kDecodeBadMagic) {
        for (uint32_t i = 0; i < outputSize; ++i) {
            if (output[i] != 0xA5) abort();
        }
    }
    free(input);
    free(output);
    return 0;
}
