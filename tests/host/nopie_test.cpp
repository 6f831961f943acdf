// Built without PIE, so that this host's heap lies below 4 GiB, as in a non-PIE engine: a
// text the plugin returned from the heap would then be read as a number. results_test.cpp
// runs in here as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

TEST(NonPieHost, HeapBlocksLieBelow4GiB) {
    void* block = std::malloc(64);
    ASSERT_NE(block, nullptr);
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
    std::printf("a malloc block in this host lies at %p\n", block);
    std::free(block);
    EXPECT_LT(address, uint64_t{1} << 32) << "a high heap here proves nothing about texts";
}

}  // namespace
