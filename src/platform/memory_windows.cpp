#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/memory.h"
#include "platform/no_code_at_load.h"

namespace quillet::platform {

namespace detail {
std::atomic<unsigned> systemPageShift;
static_assert(kNoCodeAtLoadOrUnload<std::atomic<unsigned>>);

unsigned askPageShift() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uintptr_t bytes = system.dwPageSize;
    unsigned shift = 12;  // 4 KiB, the smallest page there is
    while ((std::uintptr_t{1} << shift) < static_cast<std::uintptr_t>(bytes)) ++shift;
    systemPageShift.store(shift, std::memory_order_relaxed);
    return shift;
}
}  // namespace detail

namespace {

// PAGE_READONLY, PAGE_READWRITE, PAGE_WRITECOPY and their EXECUTE_ forms.
constexpr DWORD kPageReadAccess = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                  PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                  PAGE_EXECUTE_WRITECOPY;

// A guard page faults once on its first access (that is how stacks grow).
bool isReadable(const MEMORY_BASIC_INFORMATION& region) {
    return region.State == MEM_COMMIT && (region.Protect & kPageReadAccess) != 0 &&
           (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
}

}  // namespace

char* mapMemory(std::uintptr_t hint, std::size_t bytes) {
    const DWORD placement = hint ? 0 : MEM_TOP_DOWN;
    return static_cast<char*>(VirtualAlloc(reinterpret_cast<void*>(hint), bytes,
                                           MEM_RESERVE | MEM_COMMIT | placement, PAGE_READWRITE));
}

void unmapMemory(char* block, std::size_t) {
    VirtualFree(block, 0, MEM_RELEASE);
}

// Windows places nothing below a given address on request, so the address space below 2 GiB
// is walked region by region for a free range that holds the block at the system's allocation
// granularity. Another thread may take a range between the look and the allocation, and Wine
// refuses parts of ranges it calls free: the walk then goes on a granule further.
char* mapMemoryBelow2GiB(std::size_t bytes) {
    constexpr std::uintptr_t kTwoGiB = std::uintptr_t{1} << 31;
    if (bytes == 0 || bytes > kTwoGiB) return nullptr;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uintptr_t granularity = system.dwAllocationGranularity;
    // No block starts in the first granule: the system keeps it.
    std::uintptr_t at = granularity;
    MEMORY_BASIC_INFORMATION region{};
    while (at < kTwoGiB - bytes &&
           VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != 0) {
        const auto start = reinterpret_cast<std::uintptr_t>(region.BaseAddress);
        const std::uintptr_t end = start + region.RegionSize;
        if (end <= at) break;  // no progress: the answer makes no sense
        if (region.State == MEM_FREE) {
            const std::uintptr_t base = (at + granularity - 1) / granularity * granularity;
            if (base <= kTwoGiB - bytes && base + bytes <= end) {
                void* block = VirtualAlloc(reinterpret_cast<void*>(base), bytes,
                                           MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
                if (block) return static_cast<char*>(block);
                at = base + granularity;
                continue;
            }
        }
        at = end;
    }
    return nullptr;
}

bool systemSaysReadable(std::uintptr_t page) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<const void*>(page), &region, sizeof region) == 0) {
        return false;  // not an address of this process at all
    }
    return isReadable(region);
}

}  // namespace quillet::platform
