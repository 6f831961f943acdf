// The stamp of a log line: "[ 2003.05.17 09.04.59 ]", "[ 2003.05.17 09.04.59 room 3 frame 1234 ]"
// and their variants.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/log_constants.h"

namespace quillet {

// The options of a stamp that shows where in the game the line was recorded.
constexpr int32_t kPositionOptions = LOG_OPT_ROOM | LOG_OPT_FRAME;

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

// A stamp that shows the position (kPositionOptions) comes in two pieces, joined by one space,
// so that neither is composed anew for each frame: this opening, with the date and time
// `options` asks for as currentStamp gives them ("[ 2003.05.17 09.04.59"), or "[" alone,
// reading no clock; then the position up to the closing bracket, as game_position.h keeps it
// ("room 3 frame 1234 ]").
inline StampText stampOpening(int32_t options) {
    if (!(options & (LOG_OPT_DATE | LOG_OPT_TIME))) return {"[", 1};
    const StampText stamp = currentStamp(options);
    return {stamp.text, stamp.length - 2};  // without its " ]"
}

}  // namespace quillet
