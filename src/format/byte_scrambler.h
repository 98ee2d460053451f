// The process-wide random generator and ByteScrambler, which scrambles the
// archive's fields with the generator's sequence. The Random command,
// start-up seeding and the archive readers share the one generator state.
#pragma once

#include <stdint.h>

// The process-wide generator: a 32-bit linear congruential generator.
void SeedGenerator(uint32_t seed);
// The next value, 0 to 0x7FFF.
int32_t NextRandom();
// Scrambles (and, being its own inverse, unscrambles) `size` bytes with `seed`.
void ByteScrambler(uint8_t* data, uint32_t size, uint32_t seed);
