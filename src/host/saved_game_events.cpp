/*
 * Moves the module's bytes between the registry's save and restore code and the engine's open
 * file, and turns a failure into a warning line in the engine's log. Saving pushes the bytes out
 * through writeAll; restoring gathers them whole with readAll before any are interpreted. The flag
 * restoreGameCame links restoreLoggersFromEngineFile to restoreEnded, which has to run after it.
 */
#include "host/saved_game_events.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "host/engine_connection.h"
#include "registry/saved_games.h"

namespace quillet::host {

namespace {

// Far more than any real set of loggers takes; a file claiming more is not believed.
constexpr std::size_t kMostSavedBytes = std::size_t{16} << 20;
constexpr int32_t kReadStep = 4096;

// Whether the restore under way has brought RESTOREGAME, which restoreEnded answers.
bool restoreGameCame = false;

void warnWhy(const char* what, const char* why) {
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s", what, why);
    warnInEngineLog(line);
}

bool writeAll(const unsigned char* bytes, std::size_t length, void* context) {
    const int32_t handle = *static_cast<const int32_t*>(context);
    while (length > 0) {
        const int32_t step = length > kMostSavedBytes ? static_cast<int32_t>(kMostSavedBytes)
                                                      : static_cast<int32_t>(length);
        const int32_t written = writeToEngineFile(bytes, step, handle);
        // Zero counts as failure too, or the loop would never end, and a count above step would
        // wrap length round. A short write is fine: of 100 bytes with 60 taken, the next turn
        // offers 40.
        if (written <= 0 || written > step) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// The whole of the module's bytes in the file, in a block to std::free; nullptr and why when
// they cannot be had.
unsigned char* readAll(int32_t handle, std::size_t& length, const char*& why) {
    length = 0;
    std::size_t capacity = 0;
    unsigned char* bytes = nullptr;
    for (;;) {
        // A full step must fit before each read. The block starts at 16384 bytes and doubles, ten
        // times at most, up to 16 MiB.
        if (capacity - length < static_cast<std::size_t>(kReadStep)) {
            if (capacity >= kMostSavedBytes) {
                why = "the data is larger than any Quillet writes";
                break;
            }
            const std::size_t grown = capacity > 0 ? capacity * 2 : 4 * kReadStep;
            auto* larger = static_cast<unsigned char*>(std::realloc(bytes, grown));
            if (!larger) {
                why = saved::kMemoryRanOut;
                break;
            }
            bytes = larger;
            capacity = grown;
        }
        const int32_t read = readFromEngineFile(bytes + length, kReadStep, handle);
        if (read <= 0) return bytes ? bytes : static_cast<unsigned char*>(std::malloc(1));
        length += static_cast<std::size_t>(read > kReadStep ? kReadStep : read);
    }
    // A failed realloc leaves the old block allocated, so both breaks free it here.
    std::free(bytes);
    return nullptr;
}

}  // namespace

void saveLoggersToEngineFile(int32_t handle) {
    if (const char* why = saved::saveLoggers(writeAll, &handle)) {
        warnWhy("the loggers were not saved with the game", why);
    }
}

void restoreLoggersFromEngineFile(int32_t handle) {
    // Set before the reading, so that a restore that fails still counts as come and restoreEnded
    // adds no second warning.
    restoreGameCame = true;
    std::size_t length = 0;
    const char* why = saved::kMemoryRanOut;
    unsigned char* bytes = readAll(handle, length, why);
    if (bytes) why = saved::restoreLoggers(bytes, length);
    std::free(bytes);
    if (why) warnWhy("the saved game's loggers were not restored, every logger is as it was", why);
}

void restoreEnded() {
    if (restoreGameCame) {
        restoreGameCame = false;
        return;
    }
    saved::markEveryLoggerRestored();
    warnInEngineLog("the saved game held no logger data, every logger is as it was");
}

}  // namespace quillet::host
