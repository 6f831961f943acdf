// The registered loggers by id. Ids are handed out in order, so the index is an array over a
// window of ids: from the lowest id still registered to the last one handed out, an entry
// each, null for a deleted logger. A lookup is one subtraction and one load. The window costs
// one pointer per id in it: a logger that lives on while thousands come and go after it keeps
// their entries, 8 bytes a creation.
#pragma once

#include <cstdint>

#include "logger/logger.h"

namespace quillet {

class IdIndex {
  public:
    constexpr IdIndex() = default;

    Logger* find(int32_t id) const {
        // Unsigned, so that ids below the window wrap round to far above it.
        const uint32_t offset = static_cast<uint32_t>(id) - static_cast<uint32_t>(first_);
        return offset < static_cast<uint32_t>(count_) ? entries_[offset] : nullptr;
    }

    // Room for one more id; false, changing nothing, when memory runs out.
    bool reserveOne();
    // Adds a logger whose id follows the last one added (any id when the index is empty);
    // room has been reserved.
    void add(Logger* logger);
    void remove(int32_t id);
    // Room for a window of `count` ids; false, changing nothing, when memory runs out.
    bool reserve(int32_t count);
    // Replaces every entry by `loggers` (`count` of them, in the order of their ids), over the
    // window from the first one's id to `lastId`, the last id handed out; room for that window
    // has been reserved.
    void rebuild(Logger* const* loggers, int32_t count, int32_t lastId);
    // Forgets every entry and frees the array.
    void release();

  private:
    Logger** entries_ = nullptr;
    int32_t first_ = 0;  // the id of entries_[0]
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace quillet
