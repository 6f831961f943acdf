// The registered loggers in registry order, the order of their creation, which is also the
// order of their ids.
//
// A signal handler may walk the list at any moment without locks: a count is published only
// after the entries it covers are in place, a larger array only once it holds every entry,
// and a logger leaves the list before it is destroyed. While a logger is being removed the
// walk may meet another logger twice, but never miss one.
#pragma once

#include <cstdint>

#include "logger/logger.h"

namespace quillet {

class LoggerList {
  public:
    constexpr LoggerList() = default;

    int32_t count() const { return count_; }
    Logger* at(int32_t position) const { return loggers_[position]; }
    Logger* const* begin() const { return loggers_; }
    Logger* const* end() const { return loggers_ + count_; }

    // Room for `count` loggers; false, changing nothing, when memory runs out.
    bool reserve(int32_t count);
    // Appends a logger with a higher id than any listed; room has been reserved.
    void append(Logger* logger);
    // Where the listed `logger` stands.
    int32_t positionOf(const Logger& logger) const;
    void removeAt(int32_t position);
    // Exchanges two entries; `earlier` does not stand after `later`. The logger that comes
    // forward is never missing from the list meanwhile.
    void swap(int32_t later, int32_t earlier);
    // Replaces the entries by `loggers` (`count` of them, in the order of their ids), among
    // which is every logger listed now; room has been reserved. No listed logger is missing
    // from the list meanwhile.
    void layOut(Logger* const* loggers, int32_t count);
    // Drops the last entry and answers it.
    Logger* removeLast();
    // Forgets every entry and frees the array.
    void release();

    // For a final write: hands each listed logger to `visit` once, in registry order, also
    // while a removal lists one twice for a moment (ids only ever grow along the list).
    template <class Visit>
    void forEachOnce(Visit visit) const {
        const int32_t count = count_;
        Logger* const* loggers = loggers_;
        int32_t lastId = 0;
        for (int32_t i = 0; i < count; ++i) {
            Logger* logger = loggers[i];
            if (logger->id() <= lastId) continue;
            lastId = logger->id();
            visit(*logger);
        }
    }

  private:
    Logger** loggers_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace quillet
