// The settings of a logger that a saved game keeps, one row each, in the order the saved data
// holds them: the writer, the reader's checks and the restore all walk this one table, so a
// new per-logger setting is kept by adding its row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/logger.h"

namespace quillet::saved {

// A setting's saved value: a number, or a text of `length` bytes (NUL-terminated in the
// reader's copy).
struct SavedValue {
    int32_t number = 0;
    const char* text = nullptr;
    uint32_t length = 0;
    // What prepare had for apply, which takes it; or abandon, when the restore is not made.
    void* prepared = nullptr;
};

struct SavedSetting {
    bool isText;
    // Why a restore is refused when the saved value is not one the setter would take.
    const char* refusal;
    // The logger's value now (a number, or a text).
    int32_t (*number)(const Logger& logger);
    const ScriptText& (*text)(const Logger& logger);
    // Whether a saved value is one the script could have set.
    bool (*valid)(const SavedValue& value);
    // Before anything changes: whatever giving the value needs that could fail (memory). A
    // `fresh` logger is a record of the restore's own, not registered yet, which may change at
    // will; a registered one must not change here. False when memory runs out.
    bool (*prepare)(Logger& logger, SavedValue& value, bool fresh);
    // Gives the value; after prepare, it cannot fail.
    void (*apply)(Logger& logger, SavedValue& value);
    // Lets go of what prepare had, when apply did not take it.
    void (*abandon)(SavedValue& value);
};

constexpr std::size_t kSavedSettingCount = 7;
extern const SavedSetting kSavedSettings[kSavedSettingCount];

}  // namespace quillet::saved
