/*
 * Reads the kernel's coarse clocks, real time for stamps and monotonic time for waits, cutting
 * nanoseconds to milliseconds.
 */
#include <time.h>

#include "platform/clock.h"

namespace quillet::platform {

ClockReading readCoarseClock() {
    timespec reading{};
    clock_gettime(CLOCK_REALTIME_COARSE, &reading);
    // Cut, not rounded: 999'999'999 ns gives 999, never 1000.
    return {reading.tv_sec, static_cast<int>(reading.tv_nsec / 1'000'000)};
}

uint32_t readSteadyMilliseconds() {
    timespec reading{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &reading);
    // Multiplied in 64 bits, since a 32-bit tv_sec would overflow after 24 days; the outer cast
    // wraps.
    return static_cast<uint32_t>(static_cast<uint64_t>(reading.tv_sec) * 1000 +
                                 static_cast<uint64_t>(reading.tv_nsec / 1'000'000));
}

void toLocalTime(std::time_t second, std::tm& local) {
    localtime_r(&second, &local);  // unlike localtime(), it does not re-read the time zone
}

}  // namespace quillet::platform
