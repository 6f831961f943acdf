// What the Windows memory manager says about a region of this process's memory: the one call
// the formatter makes of it, declared here as no Windows header is included.
#pragma once

#include <cstddef>

namespace quillet::format {

// What VirtualQuery fills in (MEMORY_BASIC_INFORMATION; the same layout in 32- and 64-bit
// processes, where natural alignment puts `size` after the 64-bit form's partition id).
struct MemoryRegion {
    void* base;
    void* allocationBase;
    unsigned long allocationProtection;
    std::size_t size;
    unsigned long state;
    unsigned long protection;
    unsigned long type;
};

constexpr unsigned long kMemCommit = 0x1000;
constexpr unsigned long kPageNoAccess = 0x01;
// A guard page faults once on its first access (that is how stacks grow).
constexpr unsigned long kPageGuard = 0x100;
// PAGE_READONLY, PAGE_READWRITE, PAGE_WRITECOPY and their EXECUTE_ forms.
constexpr unsigned long kPageReadAccess = 0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80;

// Whether a region VirtualQuery described can be read.
constexpr bool isReadable(const MemoryRegion& region) {
    return region.state == kMemCommit && (region.protection & kPageReadAccess) != 0 &&
           (region.protection & (kPageNoAccess | kPageGuard)) == 0;
}

}  // namespace quillet::format

extern "C" __declspec(dllimport) std::size_t
    __stdcall VirtualQuery(const void* address, quillet::format::MemoryRegion* region,
                           std::size_t regionBytes);
