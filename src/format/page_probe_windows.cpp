#include "format/page_probe.h"
#include "format/windows_memory.h"

namespace quillet::format {

bool systemSaysReadable(std::uintptr_t page) {
    MemoryRegion region{};
    if (VirtualQuery(reinterpret_cast<const void*>(page), &region, sizeof region) == 0) {
        return false;  // not an address of this process at all
    }
    return isReadable(region);
}

}  // namespace quillet::format
