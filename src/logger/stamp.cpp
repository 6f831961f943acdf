#include "logger/stamp.h"

#include <cstring>
#include <ctime>

#include "logger/log_constants.h"

namespace quillet {

namespace {

constexpr std::size_t kPartSize = 256;  // each of the date and the time text
constexpr int32_t kStampBits = LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_USE_LOCALE;
constexpr std::size_t kVariants = 32;  // indexed by the stamp bits, which stay below 32

// A stamp changes once a second, so each variant is composed at most once a second and
// reused for every message within it.
struct StampCache {
    std::time_t second = -1;
    std::tm local{};
    bool composed[kVariants] = {};
    std::size_t length[kVariants] = {};
    char text[kVariants][2 * kPartSize + 8];
};

StampCache cache;

void toLocalTime(std::time_t now, std::tm& local) {
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);  // unlike localtime(), it does not re-read the time zone
#endif
}

std::size_t compose(char* out, int32_t options, const std::tm& local) {
    const bool locale = (options & LOG_OPT_USE_LOCALE) != 0;
    std::size_t used = 0;
    auto append = [&](const char* part, std::size_t length) {
        std::memcpy(out + used, part, length);
        used += length;
    };
    char part[kPartSize];
    append("[ ", 2);
    if (options & LOG_OPT_DATE) {
        append(part, std::strftime(part, sizeof part, locale ? "%x" : "%Y.%m.%d", &local));
    }
    if (options & LOG_OPT_TIME) {
        if (options & LOG_OPT_DATE) append(" ", 1);
        append(part, std::strftime(part, sizeof part, locale ? "%X" : "%H.%M.%S", &local));
    }
    append(" ]", 2);
    out[used] = '\0';
    return used;
}

}  // namespace

StampText currentStamp(int32_t options) {
    const std::time_t now = std::time(nullptr);
    if (now != cache.second) {
        cache.second = now;
        toLocalTime(now, cache.local);
        std::memset(cache.composed, 0, sizeof cache.composed);
    }
    const auto variant = static_cast<std::size_t>(options & kStampBits);
    if (!cache.composed[variant]) {
        cache.length[variant] = compose(cache.text[variant], options, cache.local);
        cache.composed[variant] = true;
    }
    return {cache.text[variant], cache.length[variant]};
}

}  // namespace quillet
