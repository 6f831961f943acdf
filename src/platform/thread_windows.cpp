/*
 * Identifies a thread by its system id and waits with Sleep.
 */
#include <windows.h>

#include "platform/thread.h"

namespace quillet::platform {

uintptr_t callingThreadTag() {
    return GetCurrentThreadId();
}

void pauseOneMillisecond() {
    Sleep(1);
}

}  // namespace quillet::platform
