// The fatal handlers on POSIX (which signals, and when, platform/signals.h says). The handler
// runs on a stack of its own (on the script thread), uses only async-signal-safe calls (the
// reaction, the plugin's final write, writes with write(2) alone), and chains each signal to
// what was there before by putting the previous disposition back: the previous handler is then
// called as the system would have called it, and a default action is carried out by raising
// the signal anew, so that the process ends by it, core dump, exit status and all. A host that
// handles a signal that is no crash (the engine turns SIGTERM and SIGINT into a normal quit,
// which writes every line) or ignores it keeps it to itself. SIGKILL and SIGSTOP cannot be
// caught at all.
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

using Catch = CaughtSignal::Catch;

constexpr CaughtSignal kCaught[] = {
    {SIGSEGV, "SIGSEGV", FatalKind::Crash, Catch::Always},
    {SIGBUS, "SIGBUS", FatalKind::Crash, Catch::Always},
    {SIGILL, "SIGILL", FatalKind::Crash, Catch::Always},
    {SIGFPE, "SIGFPE", FatalKind::Crash, Catch::Always},
    {SIGABRT, "SIGABRT", FatalKind::Crash, Catch::Always},
    {SIGHUP, "SIGHUP", FatalKind::Signal, Catch::WhereDefault},
    {SIGINT, "SIGINT", FatalKind::Signal, Catch::WhereDefault},
    {SIGQUIT, "SIGQUIT", FatalKind::Signal, Catch::WhereDefault},
    {SIGTERM, "SIGTERM", FatalKind::Signal, Catch::WhereDefault},
    // The plugin's own writes to a pipe hold SIGPIPE back (file_posix.cpp): one caught here
    // comes from the game's.
    {SIGPIPE, "SIGPIPE", FatalKind::Signal, Catch::WhereDefault},
    {SIGALRM, "SIGALRM", FatalKind::Signal, Catch::WhereDefault},
    {SIGVTALRM, "SIGVTALRM", FatalKind::Signal, Catch::WhereDefault},
    {SIGPROF, "SIGPROF", FatalKind::Signal, Catch::WhereDefault},
    {SIGUSR1, "SIGUSR1", FatalKind::Signal, Catch::WhereDefault},
    {SIGUSR2, "SIGUSR2", FatalKind::Signal, Catch::WhereDefault},
    {SIGXCPU, "SIGXCPU", FatalKind::Signal, Catch::WhereDefault},
    {SIGSYS, "SIGSYS", FatalKind::Signal, Catch::WhereDefault},
    {SIGTRAP, "SIGTRAP", FatalKind::Signal, Catch::WhereDefault},
#ifdef SIGPOLL
    // Raised for a file a program asked to be told of (O_ASYNC), which ends it by default.
    {SIGPOLL, "SIGPOLL", FatalKind::Signal, Catch::WhereDefault},
#endif
#ifdef SIGPWR
    {SIGPWR, "SIGPWR", FatalKind::Signal, Catch::WhereDefault},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT", FatalKind::Signal, Catch::WhereDefault},
#endif
    {SIGXFSZ, "SIGXFSZ", FatalKind::Signal, Catch::WhereDefaultButOwnWrites},
};
constexpr std::size_t kCaughtCount = sizeof kCaught / sizeof kCaught[0];

struct Installed {
    bool handlers;
    FatalReaction reaction;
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

// Enough for the final write, a previous handler chained to, and the largest signal frames.
constexpr std::size_t kStackBytes = 64 * 1024;

void chainToPrevious(std::size_t index, siginfo_t* info, void* context) {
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

void onFatalSignal(int number, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    std::size_t index = 0;
    while (index + 1 < kCaughtCount && kCaught[index].number != number) ++index;
    const CaughtSignal& caught = kCaught[index];
    if (caught.when == Catch::WhereDefaultButOwnWrites &&
        ownWriteThread.load(std::memory_order_relaxed) == callingThreadTag()) {
        errno = savedErrno;
        return;  // the write it interrupts fails with EFBIG
    }
    installed.reaction(caught.kind, caught.name, FatalMoment::Ending);
    errno = savedErrno;
    chainToPrevious(index, info, context);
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
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == &onFatalSignal;
}

bool isDefault(const struct sigaction& action) {
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

}  // namespace

CaughtSignals caughtSignals() {
    return {kCaught, kCaughtCount};
}

void installFatalHandlers(FatalReaction reaction) {
    if (installed.handlers) return;
    installed.handlers = true;
    installed.reaction = reaction;
    installAlternateStack();
    struct sigaction ours {};
    ours.sa_sigaction = &onFatalSignal;
    sigemptyset(&ours.sa_mask);
    for (std::size_t i = 0; i < kCaughtCount; ++i) {
        struct sigaction& previous = installed.previous[i];
        if (sigaction(kCaught[i].number, nullptr, &previous) != 0) continue;
        if (kCaught[i].when != Catch::Always && !isDefault(previous)) continue;
        // SA_NODEFER for a crash: one inside the handler comes back to it, finds the final
        // write done, and goes on to the previous handler instead of ending the process
        // unreported. Another signal waits for the handler's end, which carries out the
        // default.
        ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
        if (kCaught[i].kind == FatalKind::Crash) ours.sa_flags |= SA_NODEFER;
        installed.ours[i] = sigaction(kCaught[i].number, &ours, nullptr) == 0;
    }
}

void removeFatalHandlers() {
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
