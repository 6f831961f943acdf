#include "logger/engine_storage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "platform/no_code_at_load.h"

// The heap cannot be used on 64-bit hosts: non-PIE engines and 64-bit Windows both hand out
// heap blocks below 4 GiB, which an engine of AGS 3.6.2.7 or later would read back as numbers,
// and elsewhere the heap lies above 4 GiB, out of an older engine's reach. Storage the plugin
// maps itself lands high there (mmap without a hint; VirtualAlloc top-down in regions well
// under 64 MiB, the size above which Wine places even top-down regions low). So small blocks
// are carved out of 64 KiB regions of our own, in power-of-two classes with a free list each,
// and larger ones get a mapping each, given back to the OS on release. Under the rule of an
// engine that keeps results to 32 bits the regions and mappings are asked for below 2 GiB
// instead.
//
// The plugin is only ever called from the engine's script thread, so there are no locks.
// Regions stay mapped until the process ends: a process with a few hundred loggers uses one
// or two, keeping them spares us tracking which blocks belong to which region, and leak
// checkers do not count mappings as leaks.

namespace quillet {
namespace {

constexpr bool kPointersAreWide = sizeof(void*) == 8;

constexpr std::size_t kSmallestClass = 32;  // holds a typical name or prefix with its NUL
constexpr int kClassCount = 8;              // 32, 64, ..., 4096
constexpr std::size_t kLargestClass = kSmallestClass << (kClassCount - 1);
constexpr std::size_t kRegionBytes = 64 * 1024;
// Only ever used on 64-bit hosts; see mapHigh.
constexpr std::uintptr_t kFirstHint = static_cast<std::uintptr_t>(std::uint64_t{1} << 32);

constexpr std::size_t classBytes(int index) {
    return kSmallestClass << index;
}

int classFor(std::size_t bytes) {
    int index = 0;
    while (classBytes(index) < bytes) ++index;
    return index;
}

struct Pool {
    char* freeLists[kClassCount];  // each free block starts with the next one's address
    char* carve;                   // the unused rest of the newest region
    char* carveEnd;
    std::uintptr_t nextHint;  // see mapHigh
    AddressRule rule;         // see followAddressRule
};
static_assert(kNoCodeAtLoadOrUnload<Pool>);
Pool pool{};

bool isHigh(const char* block) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block)) >> 32 != 0;
}

using platform::mapMemory;
using platform::unmapMemory;

// Where the OS's own choice does land low (valgrind places every mmap below 4 GiB), asking
// again the same way would land the same way, so the retry names an address: first 4 GiB
// itself (valgrind keeps the addresses from 64 GiB up for its own use), then each time past
// the range placed last. The OS takes the hint only where that range is free (mmap otherwise
// places as before, VirtualAlloc fails). It may well not be free: the regions of an earlier
// load of this library in the same process stay mapped where that load put them, and the
// counter starts again at 4 GiB with each load. So a refused hint is followed by one further
// on, each step twice the last, which passes any run of taken regions in a few tries. If no
// try lands high, the low mapping is kept: a low text at worst reaches the script as a
// number, while no text at all would make setting the name fail.
constexpr int kPlacementTries = 24;  // the last step goes past 1 TiB above the first hint

char* mapHigh(std::size_t bytes) {
    char* block = mapMemory(0, bytes);
    if (!block || isHigh(block)) return block;
    if (pool.nextHint == 0) pool.nextHint = kFirstHint;
    // Whole regions apart, as VirtualAlloc rounds the address down to its 64 KiB granularity.
    const std::uintptr_t span = (bytes + kRegionBytes - 1) / kRegionBytes * kRegionBytes;
    std::uintptr_t step = span;
    for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
        char* placed = mapMemory(pool.nextHint, bytes);
        if (placed && isHigh(placed)) {
            pool.nextHint = reinterpret_cast<std::uintptr_t>(placed) + span;
            unmapMemory(block, bytes);
            return placed;
        }
        if (placed) unmapMemory(placed, bytes);
        pool.nextHint += step;
        step *= 2;
    }
    return block;
}

// The free lists and the region being carved serve both rules: a module is told its rule once,
// when its engine starts it, before it holds any text. Only a second engine starting the same
// module (a test's) finds blocks of the other rule, which the boundary answers for.
char* mapStorage(std::size_t bytes) {
    if (pool.rule == AddressRule::Below2GiB) {
        if (char* block = platform::mapMemoryBelow2GiB(bytes)) return block;
    }
    return mapHigh(bytes);
}

void pushFree(int index, char* block) {
    std::memcpy(block, &pool.freeLists[index], sizeof(char*));
    pool.freeLists[index] = block;
}

char* popFree(int index) {
    char* block = pool.freeLists[index];
    if (block) std::memcpy(&pool.freeLists[index], block, sizeof(char*));
    return block;
}

// Before moving on to a new region, the old one's tail goes to the free lists rather than
// to waste. Every carve is a multiple of the smallest class, so the tail splits exactly.
void shelveCarveRest() {
    std::size_t rest = static_cast<std::size_t>(pool.carveEnd - pool.carve);
    for (int index = kClassCount - 1; index >= 0; --index) {
        while (rest >= classBytes(index)) {
            pushFree(index, pool.carve);
            pool.carve += classBytes(index);
            rest -= classBytes(index);
        }
    }
}

char* acquireSmall(int index) {
    if (char* block = popFree(index)) return block;
    const std::size_t bytes = classBytes(index);
    if (static_cast<std::size_t>(pool.carveEnd - pool.carve) < bytes) {
        char* region = mapStorage(kRegionBytes);
        if (!region) return nullptr;
        shelveCarveRest();
        pool.carve = region;
        pool.carveEnd = region + kRegionBytes;
    }
    char* block = pool.carve;
    pool.carve += bytes;
    return block;
}

}  // namespace

void followAddressRule(AddressRule rule) {
    pool.rule = rule;
}

char* acquireEngineStorage(std::size_t bytes, std::size_t& granted) {
    granted = 0;
    if (!kPointersAreWide) {
        // A 32-bit engine takes every result for what the script expects; the heap will do.
        const std::size_t size = bytes > 0 ? bytes : 1;
        char* block = static_cast<char*>(std::malloc(size));
        if (block) granted = size;
        return block;
    }
    if (bytes <= kLargestClass) {
        const int index = classFor(bytes);
        char* block = acquireSmall(index);
        if (block) granted = classBytes(index);
        return block;
    }
    const std::size_t page = platform::pageBytes();
    if (bytes > SIZE_MAX - (page - 1)) return nullptr;
    const std::size_t size = (bytes + page - 1) / page * page;
    char* block = mapStorage(size);
    if (block) granted = size;
    return block;
}

void releaseEngineStorage(char* block, std::size_t granted) {
    if (!block) return;
    if (!kPointersAreWide) {
        std::free(block);
        return;
    }
    if (granted > kLargestClass) {
        unmapMemory(block, granted);
        return;
    }
    const int index = classFor(granted);
    // A size we never granted means a caller's bug; losing the block beats corrupting a list.
    if (classBytes(index) != granted) return;
    pushFree(index, block);
}

}  // namespace quillet
