// What a signal handler on this thread may rely on when it walks the loggers without locks:
// the stores made before completeBeforePublishing() are done before any made after it, so a
// count or pointer stored after it never covers what is not there yet.
#pragma once

#include <atomic>

namespace quillet {

// Only the compiler could reorder the stores of one thread as its signal handler sees them,
// so this costs no instruction.
inline void completeBeforePublishing() {
    std::atomic_signal_fence(std::memory_order_release);
}

}  // namespace quillet
