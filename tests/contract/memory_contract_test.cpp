// Blocks of memory as the core's heap objects use them.
#include <string.h>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/memory.h"

using namespace platform;

// Checks that a block keeps its content when grown and when shrunk, that zeroed blocks are zero
// throughout, and that free releases both kinds.
TEST(MemoryContract, BlocksHoldTheirContentWhenResized) {
    contract::Setup();
    char* block = static_cast<char*>(AllocateBlock(16));
    ASSERT_NE(nullptr, block);
    // The 15 characters and their terminating zero fill all 16 bytes.
    memcpy(block, "fifteen chars!!", 16);
    block = static_cast<char*>(ResizeBlock(block, 100000));
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("fifteen chars!!", block);
    block[99999] = 'x';
    block = static_cast<char*>(ResizeBlock(block, 4));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, memcmp(block, "fift", 4));
    free(block);

    // Count times size: 1000 elements of 8 bytes make the 8000 checked below.
    unsigned char* zeroed = static_cast<unsigned char*>(AllocateZeroedBlock(1000, 8));
    ASSERT_NE(nullptr, zeroed);
    int nonZero = 0;
    for (int i = 0; i < 8000; ++i)
        nonZero += zeroed[i] != 0;
    EXPECT_EQ(0, nonZero);
    free(zeroed);
}
