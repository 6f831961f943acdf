#include "logger/crash_shared_lock.h"

#include <atomic>

#include "platform/thread.h"

namespace quillet {

namespace {

using platform::callingThreadTag;
using platform::pauseOneMillisecond;

// Who changes or reads the loggers: nobody (0), the thread whose tag it holds, or a crash
// write-out.
std::atomic<uintptr_t> owner{0};
static_assert(std::atomic<uintptr_t>::is_always_lock_free, "read by crash handlers");
constexpr uintptr_t kCrashWriteOut = 1;  // no thread's tag: those are even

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

void releaseAfterCrash(CrashAccess access) {
    if (access == CrashAccess::Alone) owner.store(0, std::memory_order_release);
}

}  // namespace quillet
