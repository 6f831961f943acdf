#include "logger/earlier_run.h"

#include <cstring>

#include "logger/final_write.h"
#include "logger/line_end.h"
#include "logger/log_constants.h"
#include "logger/logger.h"

namespace quillet {

int32_t runEndingOf(const char* end, std::size_t length) {
    if (length == 0) return LOG_RUN_NONE;
    // A line without its line end was being written when the run ended.
    if (length < kLineEndBytes ||
        std::memcmp(end + length - kLineEndBytes, kLineEnd, kLineEndBytes) != 0) {
        return LOG_RUN_CUT;
    }
    std::size_t lineEnd = length - kLineEndBytes;
    std::size_t lineStart = lineEnd;
    while (lineStart > 0 && end[lineStart - 1] != '\n') --lineStart;
    // A line that began before the bytes read is longer than any marker.
    if (lineStart == 0 && length == kRunEndingBytes) return LOG_RUN_CUT;
    const char* line = end + lineStart;
    const std::size_t lineLength = lineEnd - lineStart;
    if (lineLength == std::strlen(Logger::kStopMarker) &&
        std::memcmp(line, Logger::kStopMarker, lineLength) == 0) {
        return LOG_RUN_STOPPED;
    }
    if (NamedStopMarker::isOne(line, lineLength)) return LOG_RUN_CRASHED;
    return LOG_RUN_CUT;
}

}  // namespace quillet
