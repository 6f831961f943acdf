#include <cstddef>

#include "format/page_probe.h"

// The one call of the Windows memory manager this file needs, and what it fills in.
namespace quillet::format {
struct MemoryRegion {
    void* base;
    void* allocationBase;
    unsigned long allocationProtection;
    std::size_t size;
    unsigned long state;
    unsigned long protection;
    unsigned long type;
};
}  // namespace quillet::format

extern "C" __declspec(dllimport) std::size_t
    __stdcall VirtualQuery(const void* address, quillet::format::MemoryRegion* region,
                           std::size_t regionBytes);

namespace quillet::format {
namespace {

constexpr unsigned long kMemCommit = 0x1000;
constexpr unsigned long kPageNoAccess = 0x01;
// A guard page faults once on its first access (that is how stacks grow): not readable to us.
constexpr unsigned long kPageGuard = 0x100;
// PAGE_READONLY, PAGE_READWRITE, PAGE_WRITECOPY and their EXECUTE_ forms.
constexpr unsigned long kPageReadAccess = 0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80;

}  // namespace

bool systemSaysReadable(std::uintptr_t page) {
    MemoryRegion region{};
    if (VirtualQuery(reinterpret_cast<const void*>(page), &region, sizeof region) == 0) {
        return false;  // not an address of this process at all
    }
    return region.state == kMemCommit && (region.protection & kPageReadAccess) != 0 &&
           (region.protection & (kPageNoAccess | kPageGuard)) == 0;
}

}  // namespace quillet::format
