// Memory on the sim: the C library's heap, with a failure on purpose when a
// test asks for one.
#include "platform/memory.h"

#include <stdlib.h>

#include "platform/sim/faults.h"

namespace platform {

void* AllocateBlock(size_t size) {
    return sim::Failing(sim::Service::Allocation) ? nullptr : malloc(size);
}
void* AllocateZeroedBlock(size_t count, size_t size) {
    return sim::Failing(sim::Service::Allocation) ? nullptr : calloc(count, size);
}
void* ResizeBlock(void* block, size_t size) {
    return sim::Failing(sim::Service::Allocation) ? nullptr : realloc(block, size);
}

}  // namespace platform
