// Memory on Windows: the C library's heap.
#include "platform/memory.h"

#include <stdlib.h>

namespace platform {

void* AllocateBlock(size_t size) { return malloc(size); }
void* AllocateZeroedBlock(size_t count, size_t size) { return calloc(count, size); }
void* ResizeBlock(void* block, size_t size) { return realloc(block, size); }

}  // namespace platform
