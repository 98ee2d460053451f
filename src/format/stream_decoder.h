// StreamDecoder: expands a compressed archive entry (magic "KZ01", the
// expanded length, then 9-bit literals and 18-bit matches).
#pragma once

#include <stdint.h>

// Result codes.
constexpr int kDecodeOk = 0;
constexpr int kDecodeBadMagic = 2;
constexpr int kDecodeDamaged = 5;  // see docs/archive.md for what counts as damaged

// Expands `input` (inputSize bytes) into `output` (outputSize bytes, which
// must equal the stream's expanded length). Never reads or writes outside
// the two blocks.
int StreamDecoder(const uint8_t* input, uint32_t inputSize, uint8_t* output, uint32_t outputSize);
