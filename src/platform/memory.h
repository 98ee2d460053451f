// Blocks of memory for the core's few heap objects (stored script lines,
// command-line words, stack nodes, extracted entries, name lists). They are
// the C library's blocks, freed with free(); they come through the platform
// so that the sim can fail any one of them on purpose.
#pragma once

#include <stddef.h>

namespace platform {

void* AllocateBlock(size_t size);
void* AllocateZeroedBlock(size_t count, size_t size);
// As realloc: on failure the old block stays valid and null is returned.
void* ResizeBlock(void* block, size_t size);

}  // namespace platform
