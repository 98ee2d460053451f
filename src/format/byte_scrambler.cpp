// The generator and the scrambler: one state, two uses.
#include "format/byte_scrambler.h"

namespace {

uint32_t generatorState = 1;

}  // namespace

void SeedGenerator(uint32_t seed) { generatorState = seed; }

int32_t NextRandom() {
    generatorState = generatorState * 214013u + 2531011u;
    return int32_t((generatorState >> 16) & 0x7FFF);
}

void ByteScrambler(uint8_t* data, uint32_t size, uint32_t seed) {
    // The same steps as SeedGenerator and NextRandom, on a local copy of the
    // state; the process-wide state ends where the field's sequence ends.
    uint32_t state = seed;
    for (uint32_t i = 0; i < size; ++i) {
        state = state * 214013u + 2531011u;
        data[i] ^= uint8_t(state >> 16);
    }
    generatorState = state;
}
