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

bool systemSaysReadable(std::uintptr_t page) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<const void*>(page), &region, sizeof region) == 0) {
        return false;  // not an address of this process at all
    }
    return isReadable(region);
}

}  // namespace quillet::platform
