#include "logger/crash_shared_lock.h"

#include <atomic>

#ifdef _WIN32
extern "C" {
__declspec(dllimport) unsigned long __stdcall GetCurrentThreadId();
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
}
#else
#include <time.h>

#include <cerrno>
#endif

namespace quillet {

namespace {

// Who changes or reads the loggers: nobody (0), the thread whose tag it holds, or a crash
// write-out.
std::atomic<uintptr_t> owner{0};
static_assert(std::atomic<uintptr_t>::is_always_lock_free, "read by crash handlers");
constexpr uintptr_t kCrashWriteOut = 1;  // no thread's tag: those are even

void pauseOneMillisecond() {
#ifdef _WIN32
    Sleep(1);
#else
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
#endif
}

constexpr int kCrashWaitMilliseconds = 100;

}  // namespace

int CrashSharedLock::depth_ = 0;

void CrashSharedLock::claim() {
    const uintptr_t self = callingThreadTag();
    uintptr_t expected = 0;
    // Only a crash write-out holds it against us, and the process ends after that.
    while (!owner.compare_exchange_strong(expected, self, std::memory_order_acquire)) {
        expected = 0;
        pauseOneMillisecond();
    }
}

void CrashSharedLock::release() {
    owner.store(0, std::memory_order_release);
}

CrashAccess claimForCrash() {
    const uintptr_t self = callingThreadTag();
    for (int waited = 0;; ++waited) {
        uintptr_t expected = 0;
        if (owner.compare_exchange_strong(expected, kCrashWriteOut, std::memory_order_acquire)) {
            return CrashAccess::Alone;
        }
        if (expected == self) return CrashAccess::Interrupted;
        if (expected == kCrashWriteOut || waited == kCrashWaitMilliseconds) {
            return CrashAccess::Refused;
        }
        pauseOneMillisecond();
    }
}

uintptr_t callingThreadTag() {
#ifdef _WIN32
    return GetCurrentThreadId();
#else
    return reinterpret_cast<uintptr_t>(&errno);
#endif
}

void releaseAfterCrash(CrashAccess access) {
    if (access == CrashAccess::Alone) owner.store(0, std::memory_order_release);
}

}  // namespace quillet
