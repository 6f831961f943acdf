// The settings of a logger that a saved game keeps, in the order its bytes hold them after the
// logger's id and name (saved_state.h). The writer, the reader and its checks are here; the
// restore gives them to the logger (saved_games.cpp). A new per-logger setting is kept by
// adding it to the struct and to the three functions below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/logger.h"
#include "registry/saved_bytes.h"

namespace quillet::saved {

struct SavedSettings {
    // The byte a script's status leaves, 0 to 255.
    int32_t status = 0;
    // Every bit, also those no option names.
    int32_t options = 0;
    int32_t baseLevel = 0;
    int32_t bufferLines = 0;
    // Empty for a logger never given one; never holds a NUL.
    SavedText prefix;
    int32_t fileLimitKilobytes = 0;
    int32_t filesKept = 0;
};

// How many settings a logger's bytes hold, each a number but the prefix, which is a text: for
// a reader that walks the layout without taking it (the saved-game fuzzer).
constexpr std::size_t kSavedSettingCount = 7;
constexpr std::size_t kSavedPrefixSetting = 4;

// The bytes the settings of `logger` take.
std::size_t savedSettingsBytes(const Logger& logger);
void encodeSettings(const Logger& logger, SavedWriter& out);
// Reads the settings, each checked as its setter checks a script's value: nullptr, or why they
// are refused (the first setting that fails), a constant text. The prefix's bytes go to
// `texts`, as SavedReader::text puts them.
const char* decodeSettings(SavedReader& in, char*& texts, SavedSettings& settings);

}  // namespace quillet::saved
