// A 32-bit program on a 64-bit Linux kernel has its stack at the very top of the address
// space, a random distance below 4 GiB: about one start in three hundred puts it in the last
// 64 KiB. The plugin never takes a value there for a text (a negative int passed to %s arrives
// as one, see format/readable_text.h), so a test or script that passed a text from its stack
// would then see "(undefined)" by chance. A real engine passes no text from its stack: script
// strings live in its heap. So every program built with the stand-in engine starts itself once
// more when its stack begins that high: the next start draws another place, and deeper frames
// only lie lower. (Valgrind places the stack itself, well below.)
#if defined(__linux__) && defined(__i386__)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::uintptr_t kLowestNegativeInt = 0xFFFF0000u;
// Where the system places every stack at the top (address randomisation switched off), the
// starts end here and the program goes on as it is.
constexpr int kMostStarts = 8;
constexpr const char* kStartsVariable = "QUILLET_STACK_STARTS";

__attribute__((constructor)) void startAgainWhenTheStackIsAtTheTop(int, char** argv, char**) {
    int here = 0;
    if (reinterpret_cast<std::uintptr_t>(&here) < kLowestNegativeInt) return;
    const char* counted = std::getenv(kStartsVariable);
    const int starts = counted ? std::atoi(counted) : 0;
    if (starts >= kMostStarts) return;
    char next[16];
    std::snprintf(next, sizeof next, "%d", starts + 1);
    setenv(kStartsVariable, next, 1);
    execv("/proc/self/exe", argv);  // returns only when it fails: then go on as we are
}

}  // namespace
#endif
