// Whether a region of memory that VirtualQuery described can be read: for this room's Windows
// side and for the tests, which ask the system themselves. It includes <windows.h>, which no
// room but this one includes.
#pragma once

#include <windows.h>

namespace quillet::platform {

// PAGE_READONLY, PAGE_READWRITE, PAGE_WRITECOPY and their EXECUTE_ forms.
constexpr DWORD kPageReadAccess = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                  PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                  PAGE_EXECUTE_WRITECOPY;

// A guard page faults once on its first access (that is how stacks grow).
inline bool isReadable(const MEMORY_BASIC_INFORMATION& region) {
    return region.State == MEM_COMMIT && (region.Protect & kPageReadAccess) != 0 &&
           (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
}

}  // namespace quillet::platform
