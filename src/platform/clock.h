// The system's clock and the local time, for the stamps of log lines.
#pragma once

#include <ctime>

namespace quillet::platform {

struct ClockReading {
    std::time_t second;
    int millisecond;
};

// The system's clock to the millisecond, read once, as the system keeps it at each tick of its
// timer: a few milliseconds apart, enough to tell a game's frames apart, and as cheap to read
// as the whole seconds (a finer clock costs a third of a message more). Its seconds are those
// std::time gives, so that stamps with and without milliseconds never disagree on the second.
ClockReading readCoarseClock();

// The local date and time of `second`, without reading the time zone anew each time.
void toLocalTime(std::time_t second, std::tm& local);

}  // namespace quillet::platform
