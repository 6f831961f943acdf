// The values that game scripts see as LOG_ constants: result codes, option bits, levels,
// file modes and buffer limits. The script header is generated from these.
#pragma once

#include <cstdint>

namespace quillet {

enum : int32_t {
    LOG_TRUE = 1,
    LOG_FALSE = 0,

    LOG_DEFAULT_BUFFER_LINES = 4,
    LOG_MAX_BUFFER_LINES = 20,
    LOG_ID_START = 1,
};

// Result codes. Ids and setting values are never negative, so a negative result is a refusal.
enum : int32_t {
    LOG_OK = 0,
    LOG_PARAM_ERROR = -1,
    LOG_SYS_ERROR = -2,
    LOG_INVALID_MODE = -3,
    LOG_NOT_FOUND = -4,
    LOG_NOT_ENABLED = -5,
    LOG_PREFIX_NOT_FOUND = -6,
    LOG_LEVEL_IGNORED = -7,
};

// Bits of a logger's options.
enum : int32_t {
    LOG_OPT_NONE = 0,
    LOG_OPT_DATE = 1,
    LOG_OPT_TIME = 2,
    LOG_OPT_PREFIX = 4,
    LOG_OPT_FLUSH = 8,
    LOG_OPT_USE_LOCALE = 16,
    LOG_OPT_LEVEL = 32,
    LOG_OPT_ENGINE = 64,  // each line goes to the engine's own log too
    LOG_OPT_MSEC = 128,   // the time of the stamp shows milliseconds
    LOG_OPT_ROOM = 256,   // the stamp shows the room the game is in
    LOG_OPT_FRAME = 512,  // the stamp shows the frames drawn since the game started
};

enum : int32_t {
    LOG_LEVEL_DEBUG = 0,
    LOG_LEVEL_INFO = 1,
    LOG_LEVEL_WARN = 2,
    LOG_LEVEL_ERROR = 3,
    LOG_LEVEL_FATAL = 4,
};

// The level of the start and stop markers; accepted from callers too, but it has no tag.
constexpr int32_t kMarkerLevel = 5;

// File modes.
enum : int32_t {
    LOG_OVERWRITE = 0,
    LOG_APPEND = 1,
    // A fresh file, the last run's lines moved to the first numbered name first.
    LOG_NEW_RUN = 2,
};

constexpr bool isFileMode(int32_t mode) {
    return mode == LOG_OVERWRITE || mode == LOG_APPEND || mode == LOG_NEW_RUN;
}

// How the last run that wrote a log file ended, as its last line tells when a logger opens it.
enum : int32_t {
    LOG_RUN_NONE = 0,     // no file, or an empty one
    LOG_RUN_STOPPED = 1,  // the plain stop marker
    LOG_RUN_CRASHED = 2,  // a stop marker naming a crash or a signal
    LOG_RUN_CUT = 3,      // anything else: killed, power lost, disk full
};

}  // namespace quillet
