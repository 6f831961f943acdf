#include "logger/change_lock.h"

#include <atomic>

#include "platform/thread.h"

namespace quillet {

namespace {

using platform::callingThreadTag;
using platform::pauseOneMillisecond;

// Who changes or reads the loggers: nobody (0), the thread whose tag it holds, or a final
// write.
std::atomic<uintptr_t> owner{0};
static_assert(std::atomic<uintptr_t>::is_always_lock_free, "read by fatal handlers");
constexpr uintptr_t kFinalWrite = 1;  // no thread's tag: those are even

constexpr int kFinalWriteWaitMilliseconds = 100;

}  // namespace

int ChangeLock::depth_ = 0;

void ChangeLock::claim() {
    const uintptr_t self = callingThreadTag();
    uintptr_t expected = 0;
    // Only a final write holds it against us, and the process ends after that.
    while (!owner.compare_exchange_strong(expected, self, std::memory_order_acquire)) {
        expected = 0;
        pauseOneMillisecond();
    }
}

void ChangeLock::release() {
    owner.store(0, std::memory_order_release);
}

FinalWriteAccess claimForFinalWrite() {
    const uintptr_t self = callingThreadTag();
    for (int waited = 0;; ++waited) {
        uintptr_t expected = 0;
        if (owner.compare_exchange_strong(expected, kFinalWrite, std::memory_order_acquire)) {
            return FinalWriteAccess::Alone;
        }
        if (expected == self) return FinalWriteAccess::Interrupted;
        if (expected == kFinalWrite || waited == kFinalWriteWaitMilliseconds) {
            return FinalWriteAccess::Refused;
        }
        pauseOneMillisecond();
    }
}

void releaseAfterFinalWrite(FinalWriteAccess access) {
    if (access == FinalWriteAccess::Alone) owner.store(0, std::memory_order_release);
}

}  // namespace quillet
