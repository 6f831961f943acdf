/*
 * Holds the engine storage to its promises: blocks of at least the size asked for, writable to the
 * end, apart from each other and reused after release. Each block is tracked as its address and
 * granted size, and both go back on release. On 64-bit hosts the blocks must also lie at or above
 * 4 GiB, while 32-bit hosts are spared that and the bulk reuse check.
 */
#include "logger/engine_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace quillet {
namespace {

constexpr bool kWide = sizeof(void*) == 8;

// On 32-bit hosts every address will do.
bool isHigh(const char* block) {
    // Widened to 64 bits first, so the comparison with 1 << 32 is valid on a 32-bit host too.
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
    return !kWide || address >= std::uint64_t{1} << 32;
}

// The two stay together because a release needs the granted size, not the size asked for.
struct Block {
    char* data;
    std::size_t granted;
};

Block acquire(std::size_t bytes) {
    Block block{nullptr, 0};
    block.data = acquireEngineStorage(bytes, block.granted);
    return block;
}

// Covers class edges, the largest class, and a request that gets a mapping of its own.
constexpr std::size_t kSizes[] = {0, 1, 31, 32, 33, 4096, 4097, 100000};

// Even a request for 0 bytes must grant at least one, which also keeps the index granted - 1
// valid.
TEST(EngineStorage, EverySizeGetsAWritableHighBlockOfAtLeastThatSize) {
    for (std::size_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        const Block block = acquire(bytes);
        ASSERT_NE(block.data, nullptr);
        EXPECT_GE(block.granted, bytes);
        EXPECT_GT(block.granted, 0u);
        EXPECT_TRUE(isHigh(block.data)) << static_cast<const void*>(block.data);
        // Fills all that was granted, since a caller may use the surplus beyond its request.
        std::memset(block.data, 0x5a, block.granted);
        EXPECT_EQ(block.data[block.granted - 1], 0x5a);
        releaseEngineStorage(block.data, block.granted);
    }
}

TEST(EngineStorage, LiveBlocksNeverOverlap) {
    std::vector<Block> blocks;
    for (int round = 0; round < 300; ++round) {
        for (std::size_t bytes : kSizes) {
            const Block block = acquire(bytes);
            ASSERT_NE(block.data, nullptr);
            // The fill is the block's index in the vector modulo 251, so blocks fewer than 251
            // places apart carry different bytes and an overlap between them shows.
            std::memset(block.data, static_cast<int>(blocks.size() % 251), block.granted);
            blocks.push_back(block);
        }
        // Churn, so that later blocks come from free lists as well as fresh regions.
        if (round % 3 == 2) {
            // Taking blocks from the back keeps every remaining index, and so every expected fill,
            // unchanged. Of 2400 blocks acquired, 400 go this way and 2000 are left to check.
            for (int i = 0; i < 4; ++i) {
                releaseEngineStorage(blocks.back().data, blocks.back().granted);
                blocks.pop_back();
            }
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The cast matches what memset stored: fills above 127 are negative where char is signed,
        // and would differ from a plain int.
        const char expected = static_cast<char>(i % 251);
        for (std::size_t at = 0; at < blocks[i].granted; ++at) {
            if (blocks[i].data[at] != expected) {
                FAIL() << "block " << i << " overwritten at byte " << at;
            }
        }
    }
    for (const Block& block : blocks) releaseEngineStorage(block.data, block.granted);
}

// With nothing acquired in between, the block just released must be the next one given for the
// same size.
TEST(EngineStorage, ReleasedSmallBlocksAreReused) {
    for (std::size_t bytes : {1, 33, 100, 4096}) {
        SCOPED_TRACE(bytes);
        const Block first = acquire(bytes);
        ASSERT_NE(first.data, nullptr);
        releaseEngineStorage(first.data, first.granted);
        const Block second = acquire(bytes);
        EXPECT_EQ(second.data, first.data);
        EXPECT_EQ(second.granted, first.granted);
        releaseEngineStorage(second.data, second.granted);
    }
}

TEST(EngineStorage, ManySmallBlocksAreAllHighAndComeBackAfterRelease) {
    constexpr int kCount = 10000;
    std::set<char*> first;
    std::vector<Block> blocks;
    for (int i = 0; i < kCount; ++i) {
        const Block block = acquire(21);  // a typical logger name with its NUL
        ASSERT_NE(block.data, nullptr);
        ASSERT_TRUE(isHigh(block.data)) << "block " << i;
        // A set, so an address handed out twice while live makes the count below fall short.
        first.insert(block.data);
        blocks.push_back(block);
    }
    EXPECT_EQ(first.size(), static_cast<std::size_t>(kCount));
    for (const Block& block : blocks) releaseEngineStorage(block.data, block.granted);
    if (!kWide) return;  // the heap makes no promise about reuse

    // These blocks are released already; their addresses stay in first for comparison only.
    blocks.clear();
    for (int i = 0; i < kCount; ++i) {
        const Block block = acquire(21);
        ASSERT_NE(block.data, nullptr);
        // Any order of return is fine, as long as no address is new.
        EXPECT_EQ(first.count(block.data), 1u) << "block " << i << " not reused";
        blocks.push_back(block);
    }
    for (const Block& block : blocks) releaseEngineStorage(block.data, block.granted);
}

TEST(EngineStorage, RefusedRequestsGiveNullAndNoCapacity) {
    for (std::size_t bytes : {SIZE_MAX, SIZE_MAX / 2}) {
        SCOPED_TRACE(bytes);
        if (!kWide && bytes != SIZE_MAX) continue;  // a 32-bit heap might grant half of all
        // Starts at a value no refusal should leave, which proves that the call itself writes the
        // 0.
        std::size_t granted = 123;
        EXPECT_EQ(acquireEngineStorage(bytes, granted), nullptr);
        EXPECT_EQ(granted, 0u);
    }
    releaseEngineStorage(nullptr, 32);  // must be harmless
}

}  // namespace
}  // namespace quillet
