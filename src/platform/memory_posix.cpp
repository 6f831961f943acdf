// Linux's: the readability questions are Linux system calls (memory.h).
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "platform/no_code_at_load.h"

namespace quillet::platform {

namespace detail {
std::atomic<unsigned> systemPageShift;
static_assert(kNoCodeAtLoadOrUnload<std::atomic<unsigned>>);

unsigned askPageShift() {
    const long bytes = sysconf(_SC_PAGESIZE);
    unsigned shift = 12;  // 4 KiB, the smallest page there is
    while ((std::uintptr_t{1} << shift) < static_cast<std::uintptr_t>(bytes)) ++shift;
    systemPageShift.store(shift, std::memory_order_relaxed);
    return shift;
}
}  // namespace detail

char* mapMemory(std::uintptr_t hint, std::size_t bytes) {
    void* block = mmap(reinterpret_cast<void*>(hint), bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<char*>(block);
}

void unmapMemory(char* block, std::size_t bytes) {
    munmap(block, bytes);
}

namespace {

constexpr std::uintptr_t kTwoGiB = std::uintptr_t{1} << 31;

// The block kept when it ends at or below 2 GiB, else given back.
char* keptIfBelow2GiB(void* block, std::size_t bytes) {
    if (block == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    if (start < kTwoGiB && bytes <= kTwoGiB - start) return static_cast<char*>(block);
    munmap(block, bytes);
    return nullptr;
}

// Where the kernel has no MAP_32BIT, or did not heed it (valgrind places mappings itself), a
// hint names each place in turn across the window MAP_32BIT uses, 1 to 2 GiB; the kernel takes
// a hint when the range there is free.
constexpr std::uintptr_t kHintWindow = std::uintptr_t{1} << 30;
constexpr int kHints = 16;

char* mapAtHintsBelow2GiB(std::size_t bytes) {
    for (int hint = 0; hint < kHints; ++hint) {
        void* at = reinterpret_cast<void*>(kHintWindow + hint * (kHintWindow / kHints));
        void* block = mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (char* kept = keptIfBelow2GiB(block, bytes)) return kept;
    }
    return nullptr;
}

}  // namespace

char* mapMemoryBelow2GiB(std::size_t bytes) {
    if (bytes > kTwoGiB) return nullptr;
#ifdef MAP_32BIT
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (char* kept = keptIfBelow2GiB(block, bytes)) return kept;
#endif
    return mapAtHintsBelow2GiB(bytes);
}

namespace {

// The kernel's own signal set on x86 and ARM, 32- and 64-bit: 64 signals.
constexpr std::size_t kKernelSignalSetBytes = 8;
// Names none of SIG_BLOCK, SIG_UNBLOCK and SIG_SETMASK.
constexpr int kNoMaskOperation = -1;

// A page that lies in the process's own image, readable for as long as it is loaded.
const char kReadableMark = 1;
// The last page of the address space, which belongs to the kernel on every x86 and ARM system.
std::uintptr_t unreadablePage() {
    return UINTPTR_MAX & ~(pageBytes() - 1);
}

using Question = PageAnswer (*)(std::uintptr_t);

// Which question answers here, found once: the first that tells a page of our own image from
// the kernel's.
struct Choice {
    bool made;
    Question question;
};
static_assert(kNoCodeAtLoadOrUnload<Choice>);
Choice choice{};

bool answersRightly(Question question) {
    const auto readable = reinterpret_cast<std::uintptr_t>(&kReadableMark) & ~(pageBytes() - 1);
    return question(readable) == PageAnswer::Readable &&
           question(unreadablePage()) == PageAnswer::Unreadable;
}

Question chooseQuestion() {
    if (answersRightly(askByCopy)) return askByCopy;
    if (answersRightly(askBySignalMask)) return askBySignalMask;
    return nullptr;
}

}  // namespace

PageAnswer askByCopy(std::uintptr_t page) {
    char byte;
    iovec local{&byte, 1};
    iovec remote{reinterpret_cast<void*>(page), 1};
    // The process id is asked anew each time: a forked child has another.
    const long copied =
        syscall(SYS_process_vm_readv, static_cast<long>(getpid()), &local, 1UL, &remote, 1UL, 0UL);
    if (copied == 1) return PageAnswer::Readable;
    return copied < 0 && errno == EFAULT ? PageAnswer::Unreadable : PageAnswer::Unknown;
}

PageAnswer askBySignalMask(std::uintptr_t page) {
    const long result = syscall(SYS_rt_sigprocmask, static_cast<long>(kNoMaskOperation),
                                reinterpret_cast<void*>(page), nullptr, kKernelSignalSetBytes);
    if (result == 0) return PageAnswer::Unknown;  // an operation after all: should not happen
    if (errno == EINVAL) return PageAnswer::Readable;
    return errno == EFAULT ? PageAnswer::Unreadable : PageAnswer::Unknown;
}

bool systemSaysReadable(std::uintptr_t page) {
    // The host may look at errno after calling us; what we asked is none of its business.
    const int savedErrno = errno;
    if (!choice.made) {
        choice.question = chooseQuestion();
        choice.made = true;
    }
    const bool readable = choice.question && choice.question(page) == PageAnswer::Readable;
    errno = savedErrno;
    return readable;
}

}  // namespace quillet::platform
