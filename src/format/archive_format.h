// The layout of the archive appended to a compiled script's program file:
// the constants that the compiler and the runtime's reader must share.
#pragma once

#include <stdint.h>

namespace archive {

// The 16 bytes at the archive's start.
inline constexpr uint8_t kSignature[16] = {0xF2, 0x55, 0x1A, 0xCD, 0x13, 0x1E, 0x8C, 0xB1,
                                           0x61, 0x8D, 0x26, 0x4E, 0x37, 0xE3, 0x52, 0x9C};
constexpr uint8_t kVersion = 1;
inline constexpr char kEntryTag[4] = {'F', 'I', 'L', 'E'};
constexpr uint8_t kFlagCompressed = 1;
constexpr uint8_t kFlagStored = 0;

// Scrambling parameters. Fixed for this project: every archive ever written
// uses them.
constexpr uint32_t kTagSeed = 0xD681CA75;
constexpr uint32_t kHeaderConstant = 0x322DAAA1;
constexpr uint32_t kNameConstant = 0x062EF74B;
constexpr uint32_t kAuxConstant = 0x8B0E1C64;
constexpr uint32_t kDataConstant = 0x6B8E7350;
constexpr uint32_t kHeaderLengthMask = 0x4F598ECE;
constexpr uint32_t kNameLengthMask = 0xA2C69B55;
constexpr uint32_t kAuxLengthMask = 0x7EFCC1A5;
constexpr uint32_t kSizeMask = 0x90AE978E;

// The reader's limits for the three strings (each read into a buffer with
// room for a terminator).
constexpr uint32_t kMaxHeaderLength = 259;
constexpr uint32_t kMaxNameLength = 263;
constexpr uint32_t kMaxAuxLength = 263;

// The entry that holds the script.
inline constexpr char kScriptEntryName[] = ">PARVEL SCRIPT<";

// The compressed stream: magic "KZ01", then the expanded length.
inline constexpr uint8_t kStreamMagic[4] = {'K', 'Z', '0', '1'};
constexpr uint32_t kStreamHeaderSize = 8;
constexpr uint32_t kMinMatchDistance = 3;
constexpr uint32_t kMaxMatchDistance = 8194;
constexpr uint32_t kMinMatchLength = 3;
constexpr uint32_t kMaxMatchLength = 18;

}  // namespace archive
