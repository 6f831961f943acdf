#include <windows.h>

#include "platform/memory.h"
#include "platform/windows_memory_region.h"

namespace quillet::platform {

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
