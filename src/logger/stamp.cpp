#include "logger/stamp.h"

#include <cstring>
#include <ctime>

#include "logger/log_constants.h"
#include "platform/clock.h"

namespace quillet {

namespace {

constexpr std::size_t kPartSize = 256;  // each of the date and the time text
constexpr int32_t kStampBits = LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_USE_LOCALE;
// Variants are indexed by the stamp bits, which stay below 32, and by whether the time shows
// milliseconds.
constexpr std::size_t kWithMilliseconds = 32;
constexpr std::size_t kVariants = 2 * kWithMilliseconds;
// A variant with milliseconds ends in ".123 ]": the digits stand this far from its end.
constexpr std::size_t kDigitsFromEnd = 5;

// A stamp changes once a second, so each variant is composed at most once a second and
// reused for every message within it; the milliseconds alone are written anew each time.
struct StampCache {
    std::time_t second = -1;
    std::tm local{};
    bool composed[kVariants] = {};
    std::size_t length[kVariants] = {};
    // "[ ", date, " ", time, ".000", " ]" and the NUL: each part at most kPartSize - 1 long.
    char text[kVariants][2 * kPartSize + 8];
};

StampCache cache;

// Makes the cache that of the second `now`.
void turnTo(std::time_t now) {
    if (now == cache.second) return;
    cache.second = now;
    platform::toLocalTime(now, cache.local);
    std::memset(cache.composed, 0, sizeof cache.composed);
}

// The stamp of `options` for the cached second; with milliseconds, they show as ".000".
std::size_t compose(char* out, int32_t options, bool milliseconds) {
    const bool locale = (options & LOG_OPT_USE_LOCALE) != 0;
    std::size_t used = 0;
    auto append = [&](const char* part, std::size_t length) {
        std::memcpy(out + used, part, length);
        used += length;
    };
    char part[kPartSize];
    append("[ ", 2);
    if (options & LOG_OPT_DATE) {
        append(part, std::strftime(part, sizeof part, locale ? "%x" : "%Y.%m.%d", &cache.local));
    }
    if (options & LOG_OPT_TIME) {
        if (options & LOG_OPT_DATE) append(" ", 1);
        append(part, std::strftime(part, sizeof part, locale ? "%X" : "%H.%M.%S", &cache.local));
        if (milliseconds) append(".000", 4);
    }
    append(" ]", 2);
    out[used] = '\0';
    return used;
}

// The variant's text for the cached second, composed when it is not yet.
StampText variantText(std::size_t variant, int32_t options) {
    if (!cache.composed[variant]) {
        cache.length[variant] = compose(cache.text[variant], options, variant >= kWithMilliseconds);
        cache.composed[variant] = true;
    }
    return {cache.text[variant], cache.length[variant]};
}

StampText stampInWholeSeconds(int32_t options) {
    // Whole seconds need no finer clock than this one, the cheapest to read.
    turnTo(std::time(nullptr));
    return variantText(static_cast<std::size_t>(options & kStampBits), options);
}

// Out of the way of the whole seconds' path, which then costs what it did before milliseconds.
[[gnu::noinline]] StampText stampWithMilliseconds(int32_t options) {
    if (!(options & LOG_OPT_TIME)) return stampInWholeSeconds(options);
    const platform::ClockReading moment = platform::readCoarseClock();
    turnTo(moment.second);
    const std::size_t variant = static_cast<std::size_t>(options & kStampBits) | kWithMilliseconds;
    const StampText stamp = variantText(variant, options);
    char* digits = cache.text[variant] + stamp.length - kDigitsFromEnd;
    digits[0] = static_cast<char>('0' + moment.millisecond / 100);
    digits[1] = static_cast<char>('0' + moment.millisecond / 10 % 10);
    digits[2] = static_cast<char>('0' + moment.millisecond % 10);
    return stamp;
}

}  // namespace

StampText currentStamp(int32_t options) {
    if (options & LOG_OPT_MSEC) return stampWithMilliseconds(options);
    return stampInWholeSeconds(options);
}

}  // namespace quillet
