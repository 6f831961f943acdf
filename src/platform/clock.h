// The system's clock and the local time, for the stamps of log lines; and a steady clock, for
// how long bytes have waited.
#pragma once

#include <cstdint>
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

// Milliseconds from some fixed moment, as coarse and as cheap as readCoarseClock (a few
// nanoseconds), never going back when the system's time is set: for waits of a quarter
// second, which a change of the date must neither lengthen nor cut short. They wrap round
// every 49 days (as Windows' tick count, which every Windows release has), so a wait is the
// difference of two readings in these 32 bits.
uint32_t readSteadyMilliseconds();

}  // namespace quillet::platform
