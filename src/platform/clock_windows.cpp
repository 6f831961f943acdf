#include <windows.h>

#include <cstdint>

#include "platform/clock.h"

namespace quillet::platform {

ClockReading readCoarseClock() {
    FILETIME time{};
    GetSystemTimeAsFileTime(&time);
    // 100-nanosecond steps since 1601, the start of 1970 being this many of them later.
    constexpr uint64_t kStepsPerSecond = 10'000'000;
    constexpr uint64_t kUnixEpoch = 11'644'473'600 * kStepsPerSecond;
    const uint64_t steps =
        (static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) - kUnixEpoch;
    return {static_cast<std::time_t>(steps / kStepsPerSecond),
            static_cast<int>(steps % kStepsPerSecond / 10'000)};
}

uint32_t readSteadyMilliseconds() {
    // A value the system keeps at each tick of its timer; GetTickCount64 is not on every
    // Windows an engine runs on.
    return GetTickCount();
}

void toLocalTime(std::time_t second, std::tm& local) {
    localtime_s(&local, &second);
}

}  // namespace quillet::platform
