// The calling thread, as the change lock (logger/change_lock.h) needs it: who it is, and a
// short wait. Both are async-signal-safe, as a final write calls them.
#pragma once

#include <cstdint>

namespace quillet::platform {

// A number of the calling thread's own, never 0 or 1, cheap to get: on POSIX the address of
// its errno, on Windows its id (a multiple of 4).
uintptr_t callingThreadTag();

// Lets the calling thread wait about a millisecond.
void pauseOneMillisecond();

}  // namespace quillet::platform
