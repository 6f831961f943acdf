// The date and time stamp of a log line: "[ 2003.05.17 09.04.59 ]" and its variants.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

struct StampText {
    const char* text;
    std::size_t length;
};

// The stamp that `options` asks for (its LOG_OPT_DATE, LOG_OPT_TIME, LOG_OPT_USE_LOCALE and
// LOG_OPT_MSEC bits; at least one of the first two is set), for this moment. The clock is read
// once; date, time and milliseconds come from that one reading. The milliseconds follow the
// time ("09.04.59.123", "09:04:59.123" with the locale's time) and need LOG_OPT_TIME. The text
// stays valid until the next call.
StampText currentStamp(int32_t options);

}  // namespace quillet
