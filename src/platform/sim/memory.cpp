// Memory on the sim: the C library's heap, with a failure on purpose when a
// test asks for one, and a bound of the heap in use when one is set.
#include "platform/memory.h"

#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/sim/faults.h"
#include "platform/sim/sim.h"

namespace {

uint64_t memoryLimit = 0;
uint64_t heapEstimate = 0;     // the heap in use at the last reading, plus what was asked since
uint64_t askedSinceLimit = 0;  // every byte asked since the bound was set
bool limitReached = false;

// The C library's count of the heap in use; where the allocator keeps none
// (a sanitizer's own), the bytes asked since the bound was set, frees not
// counted: a bound then errs on the side of failing early.
uint64_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    uint64_t inUse = uint64_t(info.uordblks) + uint64_t(info.hblkhd);
    return inUse != 0 ? inUse : askedSinceLimit;
}

// Whether `size` more bytes stay within the bound.
bool Fits(size_t size) {
    if (memoryLimit == 0) return true;
    askedSinceLimit += size;
    if (heapEstimate + size > memoryLimit) {
        heapEstimate = HeapInUse();
        if (heapEstimate + size > memoryLimit) {
            limitReached = true;
            return false;
        }
    }
    heapEstimate += size;
    return true;
}

}  // namespace

namespace sim {

void SetMemoryLimit(uint64_t bytes) {
    memoryLimit = bytes;
    askedSinceLimit = 0;
    heapEstimate = bytes != 0 ? HeapInUse() : 0;
    limitReached = false;
}
bool MemoryLimitReached() { return limitReached; }

}  // namespace sim

namespace platform {

void* AllocateBlock(size_t size) {
    return sim::Failing(sim::Service::Allocation) || !Fits(size) ? nullptr : malloc(size);
}
void* AllocateZeroedBlock(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return sim::Failing(sim::Service::Allocation) || !Fits(count * size) ? nullptr
                                                                         : calloc(count, size);
}
void* ResizeBlock(void* block, size_t size) {
    return sim::Failing(sim::Service::Allocation) || !Fits(size) ? nullptr : realloc(block, size);
}

}  // namespace platform
