// Asking the system whether a page of this process can be read, without reading it: a read of
// memory that is not mapped, or mapped without read access, would end the game.
#pragma once

#include <cstdint>

namespace quillet::format {

// The page size of every processor we ship for (x86, 32- and 64-bit); larger pages are whole
// numbers of these, and access rights never differ within one.
constexpr std::uintptr_t kPageBytes = 4096;

// Whether the page that starts at `page` can be read now. A system call or two; false where
// the system cannot tell.
bool systemSaysReadable(std::uintptr_t page);

#if defined(__linux__)
// The two questions Linux is asked, each a system call that copies from the page and reports
// a bad address instead of faulting. Exposed for the tests; systemSaysReadable chooses.
enum class PageAnswer { Readable, Unreadable, Unknown };
// process_vm_readv on this process: one byte copied from the page. Some sandboxes forbid it.
PageAnswer askByCopy(std::uintptr_t page);
// rt_sigprocmask with no valid operation: the kernel reads a signal set from the page, then
// refuses the operation, changing nothing. Always allowed, but valgrind reports the read.
PageAnswer askBySignalMask(std::uintptr_t page);
#endif

}  // namespace quillet::format
