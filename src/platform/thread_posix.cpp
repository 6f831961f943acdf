/*
 * Identifies a thread by its errno's address and waits with nanosleep.
 */
#include <time.h>

#include <cerrno>

#include "platform/thread.h"

namespace quillet::platform {

uintptr_t callingThreadTag() {
    return reinterpret_cast<uintptr_t>(&errno);
}

void pauseOneMillisecond() {
    const timespec pause{0, 1000 * 1000};
    // A signal can end this early; the remainder is not slept.
    nanosleep(&pause, nullptr);
}

}  // namespace quillet::platform
