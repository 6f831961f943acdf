// Memory of this process as the system hands it out and describes it: fresh pages for the
// plugin's own storage, and whether a page can be read, asked without reading it (a read of
// memory that is not mapped, or mapped without read access, would end the game).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillet::platform {

namespace detail {
// The system's page size as a power of two, once asked; 0 before (no page is 1 byte). Atomic
// only so that two threads asking at once is no race: a relaxed load is a plain load on every
// processor we build for.
extern std::atomic<unsigned> systemPageShift;
// Asks the system (sysconf, GetSystemInfo), keeps the answer in systemPageShift and returns it.
unsigned askPageShift();
}  // namespace detail

// The unit the system maps memory and sets access rights in is 2 to the power of this: 4 KiB
// on x86; 4, 16 or 64 KiB on ARM, as the kernel was built (the Raspberry Pi 5's uses 16).
// Larger pages are whole numbers of these, and access rights never differ within one. Asked
// once and kept, so that a text's page costs a load, a shift and a mask on the message path.
inline unsigned pageShift() {
    const unsigned shift = detail::systemPageShift.load(std::memory_order_relaxed);
    return shift != 0 ? shift : detail::askPageShift();
}
inline std::uintptr_t pageBytes() {
    return std::uintptr_t{1} << pageShift();
}
// pageShift as far as it was asked: 0 before its first call. For a path that only acts on what
// was learned after that call, and so has nothing to act on before it.
inline unsigned pageShiftAsked() {
    return detail::systemPageShift.load(std::memory_order_relaxed);
}

// `bytes` of fresh memory, readable and writable and zero-filled, that stays until
// unmapMemory. With `hint` 0 the system places it where it chooses: on POSIX as mmap does, on
// Windows from the top of the address space down. With a hint it lands there when the range
// is free; when it is not, mmap places it as it chooses and Windows refuses. nullptr when the
// system refuses.
char* mapMemory(std::uintptr_t hint, std::size_t bytes);
// Gives back the whole of a block from mapMemory or mapMemoryBelow2GiB, of the `bytes` it
// was asked for.
void unmapMemory(char* block, std::size_t bytes);

// `bytes` of fresh memory as mapMemory gives, lying wholly below 2 GiB, where a 64-bit engine
// that keeps a result to its low 32 bits (and widens it with its sign) still finds it. Linux on
// x86-64 asks the kernel for such a place (MAP_32BIT); Windows is searched for a free range
// there. nullptr when none can be had.
char* mapMemoryBelow2GiB(std::size_t bytes);

// Whether the page that starts at `page` can be read now. A system call or two; false where
// the system cannot tell. Leaves errno as it found it: the host may look at it after calling
// the plugin.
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

}  // namespace quillet::platform
