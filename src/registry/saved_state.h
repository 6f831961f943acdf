// The registry's state as a saved game keeps it, and the reader that turns such bytes back
// into a state, checking everything: the bytes come from a file on the player's disk.
//
// Layout, in the numbers and texts of saved_bytes.h (every number 32 bits, read as signed where
// the script's value is):
//   header:  "QLLT", the format's version, the payload's length, the payload's CRC-32
//   payload: the next id, the active logger's id (0: none), the count of loggers, then for
//            each logger in the order of their ids: its id, its name, and the settings of
//            saved_settings.h in their order
#pragma once

#include <cstddef>
#include <cstdint>

#include "registry/logger_registry.h"
#include "registry/saved_settings.h"

namespace quillet::saved {

constexpr unsigned char kTag[4] = {'Q', 'L', 'L', 'T'};
constexpr uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderBytes = 16;
// The id index spans the ids from the lowest saved one to the last handed out, a pointer
// each; a saved game asking for more than this many is refused rather than believed.
constexpr int32_t kMostIdsSpanned = 1 << 20;

// The bytes of `registry`'s state in one block of the C library's (std::free it), or nullptr
// when memory runs out.
unsigned char* encodeState(const LoggerRegistry& registry, std::size_t& length);

struct SavedLogger {
    int32_t id;
    SavedText name;
    SavedSettings settings;
};

// A saved state as read, its texts NUL-terminated copies of its own.
class SavedState {
  public:
    SavedState() = default;
    ~SavedState();
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    int32_t nextId = 0;
    int32_t activeId = 0;  // 0: none
    int32_t count = 0;
    SavedLogger* loggers = nullptr;
    char* texts = nullptr;
};

// Reads `length` bytes into `state`. nullptr when they are a state this build reads and every
// value in it is one the script functions could have made; else why not, a constant text.
const char* decodeState(const unsigned char* bytes, std::size_t length, SavedState& state);

}  // namespace quillet::saved
