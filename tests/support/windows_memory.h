// The calls of the Windows memory manager the tests make to set up pages and to ask about them
// apart from the plugin, declared here: the tests' own Windows declarations (temp_dir.h and
// others) would clash with <windows.h>.
#pragma once

#include <cstddef>

namespace quillet::test_support {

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
constexpr unsigned long kMemReserve = 0x2000;
constexpr unsigned long kMemRelease = 0x8000;
constexpr unsigned long kMemFree = 0x10000;
constexpr unsigned long kMemTopDown = 0x100000;
constexpr unsigned long kPageReadWrite = 0x04;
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

}  // namespace quillet::test_support

extern "C" {
__declspec(dllimport) std::size_t
    __stdcall VirtualQuery(const void* address, quillet::test_support::MemoryRegion* region,
                           std::size_t regionBytes);
__declspec(dllimport) void* __stdcall VirtualAlloc(void* address, std::size_t bytes,
                                                   unsigned long allocation,
                                                   unsigned long protection);
__declspec(dllimport) int __stdcall VirtualFree(void* address, std::size_t bytes,
                                                unsigned long freeing);
__declspec(dllimport) int __stdcall VirtualProtect(void* address, std::size_t bytes,
                                                   unsigned long protection,
                                                   unsigned long* previous);
}
