// The signals that end a game. The handler runs on a stack of its own (on the script thread),
// uses only async-signal-safe calls (the reaction, the plugin's write-out, writes with write(2)
// alone), and hands each signal on by putting the previous disposition back: the previous
// handler is then called as the system would have called it, and a default action is carried
// out by raising the signal anew, so that the process ends by it, core dump, exit status and
// all.
//
// The crashes are caught whatever the host did before, as its handler is chained. Every other
// signal whose default action ends the process is caught only where that default is in place
// when the plugin starts: a host that handles one (the engine turns SIGTERM and SIGINT into a
// normal quit, which writes every line) or ignores it keeps it to itself. SIGKILL and SIGSTOP
// cannot be caught at all.
#include <signal.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "platform/no_code_at_load.h"
#include "platform/own_write.h"
#include "platform/signals.h"
#include "platform/thread.h"

namespace quillet::platform {

namespace {

enum class Catch {
    // A crash: always caught, the host's handler chained.
    Always,
    // Caught only where the default action is in place at the start.
    WhereDefault,
    // As WhereDefault, but let go when the plugin's own write raised it: that write is then
    // refused (EFBIG) and the game goes on.
    WhereDefaultButOwnWrites,
};

struct CaughtSignal {
    int number;
    const char* name;
    Ending ending;
    Catch when;
};
constexpr CaughtSignal kCaught[] = {
    {SIGSEGV, "SIGSEGV", Ending::Crash, Catch::Always},
    {SIGBUS, "SIGBUS", Ending::Crash, Catch::Always},
    {SIGILL, "SIGILL", Ending::Crash, Catch::Always},
    {SIGFPE, "SIGFPE", Ending::Crash, Catch::Always},
    {SIGABRT, "SIGABRT", Ending::Crash, Catch::Always},
    {SIGHUP, "SIGHUP", Ending::Signal, Catch::WhereDefault},
    {SIGINT, "SIGINT", Ending::Signal, Catch::WhereDefault},
    {SIGQUIT, "SIGQUIT", Ending::Signal, Catch::WhereDefault},
    {SIGTERM, "SIGTERM", Ending::Signal, Catch::WhereDefault},
    // The plugin's own writes to a pipe hold SIGPIPE back (file_posix.cpp): one caught here
    // comes from the game's.
    {SIGPIPE, "SIGPIPE", Ending::Signal, Catch::WhereDefault},
    {SIGALRM, "SIGALRM", Ending::Signal, Catch::WhereDefault},
    {SIGVTALRM, "SIGVTALRM", Ending::Signal, Catch::WhereDefault},
    {SIGPROF, "SIGPROF", Ending::Signal, Catch::WhereDefault},
    {SIGUSR1, "SIGUSR1", Ending::Signal, Catch::WhereDefault},
    {SIGUSR2, "SIGUSR2", Ending::Signal, Catch::WhereDefault},
    {SIGXCPU, "SIGXCPU", Ending::Signal, Catch::WhereDefault},
    {SIGSYS, "SIGSYS", Ending::Signal, Catch::WhereDefault},
    {SIGTRAP, "SIGTRAP", Ending::Signal, Catch::WhereDefault},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR", Ending::Signal, Catch::WhereDefault},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT", Ending::Signal, Catch::WhereDefault},
#endif
    {SIGXFSZ, "SIGXFSZ", Ending::Signal, Catch::WhereDefaultButOwnWrites},
};
constexpr std::size_t kCaughtCount = sizeof kCaught / sizeof kCaught[0];

struct Installed {
    bool handlers;
    EndingReaction reaction;
    bool ours[kCaughtCount];
    struct sigaction previous[kCaughtCount];
    // Our alternate stack (with a guard page below it), the thread it was set for, and the
    // one that thread had before.
    char* stackBlock;
    std::size_t stackBlockBytes;
    uintptr_t stackThread;
    stack_t previousStack;
};
static_assert(kNoCodeAtLoadOrUnload<Installed>);
Installed installed;

// Enough for the write-out, a handler handed on to, and the largest signal frames.
constexpr std::size_t kStackBytes = 64 * 1024;

void handOn(std::size_t index, siginfo_t* info, void* context) {
    const int number = kCaught[index].number;
    const struct sigaction& previous = installed.previous[index];
    sigaction(number, &previous, nullptr);
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(number, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
        // Delivered again at once, now to the default action.
        sigset_t signal;
        sigemptyset(&signal);
        sigaddset(&signal, number);
        sigprocmask(SIG_UNBLOCK, &signal, nullptr);
        raise(number);
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(number);
    }
    // A handler that comes back, or an ignored signal: the faulting instruction runs again,
    // straight into what was there before, as it would have without us.
}

void onEndingSignal(int number, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    std::size_t index = 0;
    while (index + 1 < kCaughtCount && kCaught[index].number != number) ++index;
    const CaughtSignal& caught = kCaught[index];
    if (caught.when == Catch::WhereDefaultButOwnWrites &&
        ownWriteThread.load(std::memory_order_relaxed) == callingThreadTag()) {
        errno = savedErrno;
        return;  // the write it interrupts fails with EFBIG
    }
    installed.reaction(caught.ending, caught.name);
    errno = savedErrno;
    handOn(index, info, context);
}

void installAlternateStack() {
    const std::size_t guard = pageBytes();
    const std::size_t bytes = guard + kStackBytes;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    // A handler that overflows this stack faults at once rather than writing below it.
    mprotect(block, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(block) + guard;
    stack.ss_size = kStackBytes;
    if (sigaltstack(&stack, &installed.previousStack) != 0) {
        munmap(block, bytes);
        return;
    }
    installed.stackBlock = static_cast<char*>(block);
    installed.stackBlockBytes = bytes;
    installed.stackThread = callingThreadTag();
}

// Freed only once the thread it was set for has its previous stack back. Anywhere else (on
// another thread, or after someone else set a stack of their own, who may put ours back later)
// it stays mapped, so that no thread ever runs a handler on freed memory.
void removeAlternateStack() {
    if (!installed.stackBlock || callingThreadTag() != installed.stackThread) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_ONSTACK)) return;
    if (current.ss_sp != installed.stackBlock + installed.stackBlockBytes - kStackBytes) return;
    stack_t previous = installed.previousStack;
    previous.ss_flags &= ~SS_ONSTACK;
    if (sigaltstack(&previous, nullptr) != 0) return;
    munmap(installed.stackBlock, installed.stackBlockBytes);
    installed.stackBlock = nullptr;
}

bool isOurs(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == &onEndingSignal;
}

bool isDefault(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

}  // namespace

void catchEndings(EndingReaction reaction) {
    if (installed.handlers) return;
    installed.handlers = true;
    installed.reaction = reaction;
    installAlternateStack();
    struct sigaction ours {};
    ours.sa_sigaction = &onEndingSignal;
    sigemptyset(&ours.sa_mask);
    for (std::size_t i = 0; i < kCaughtCount; ++i) {
        struct sigaction& previous = installed.previous[i];
        if (sigaction(kCaught[i].number, nullptr, &previous) != 0) continue;
        if (kCaught[i].when != Catch::Always && !isDefault(previous)) continue;
        // SA_NODEFER for a crash: one inside the handler comes back to it, finds the write-out
        // done, and goes on to the previous handler instead of ending the process unreported.
        // Another signal waits for the handler's end, which carries out the default.
        ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
        if (kCaught[i].ending == Ending::Crash) ours.sa_flags |= SA_NODEFER;
        installed.ours[i] = sigaction(kCaught[i].number, &ours, nullptr) == 0;
    }
}

void stopCatchingEndings() {
    if (!installed.handlers) return;
    installed.handlers = false;
    for (std::size_t i = 0; i < kCaughtCount; ++i) {
        if (!installed.ours[i]) continue;
        installed.ours[i] = false;
        struct sigaction current {};
        if (sigaction(kCaught[i].number, nullptr, &current) == 0 && isOurs(current)) {
            sigaction(kCaught[i].number, &installed.previous[i], nullptr);
        }
    }
    removeAlternateStack();
}

}  // namespace quillet::platform
