// The system's own number for a failure, and what it means in words a game maker can act on.
// The words are the same on every system; only the number, given for support, is the system's.
#pragma once

#include <cstdint>

namespace quillet::platform {

// The number the system left for the last call of this thread's that failed: errno on POSIX,
// GetLastError on Windows. Read it right after the failing call, before any other.
int32_t lastErrorNumber();

// The cause that `number` stands for, in plain English ("no space left on the disk"), or
// nullptr for a number this system's table does not know.
const char* plainCause(int32_t number);

// How the number is named where it is shown: "errno" or "Windows error".
const char* errorNumberName();

}  // namespace quillet::platform
