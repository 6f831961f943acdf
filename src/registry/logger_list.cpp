#include "registry/logger_list.h"

#include <cstdlib>
#include <cstring>

#include "logger/doubled_capacity.h"
#include "logger/publishing.h"

namespace quillet {

namespace {

constexpr int32_t kFirstCapacity = 16;

}  // namespace

bool LoggerList::reserve(int32_t count) {
    if (count <= capacity_) return true;
    const int32_t capacity = doubledCapacity(capacity_, kFirstCapacity, count);
    if (capacity == 0) return false;
    // A fresh block instead of realloc, because the old array must stay intact for a walk until
    // the new one replaces it.
    auto* loggers = static_cast<Logger**>(std::malloc(sizeof(Logger*) * capacity));
    if (!loggers) return false;
    if (count_ > 0) std::memcpy(loggers, loggers_, sizeof(Logger*) * count_);
    replacePublished(loggers_, capacity_, loggers, capacity);
    return true;
}

void LoggerList::append(Logger* logger) {
    loggers_[count_] = logger;
    completeBeforePublishing();
    ++count_;
}

// Binary search by id, which relies on ascending ids. There is no result for an absent logger: the
// search ends on some position regardless, so the caller must pass a listed one.
int32_t LoggerList::positionOf(const Logger& logger) const {
    int32_t low = 0;
    int32_t high = count_ - 1;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (loggers_[middle]->id() < logger.id()) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

void LoggerList::removeAt(int32_t position) {
    // Front to back, so that each logger after `position` is listed twice for a moment
    // rather than not at all.
    for (int32_t i = position + 1; i < count_; ++i) {
        loggers_[i - 1] = loggers_[i];
        completeBeforePublishing();
    }
    --count_;
}

void LoggerList::swap(int32_t later, int32_t earlier) {
    Logger* displaced = loggers_[earlier];
    loggers_[earlier] = loggers_[later];
    completeBeforePublishing();
    loggers_[later] = displaced;
}

void LoggerList::layOut(Logger* const* loggers, int32_t count) {
    // A listed logger only ever moves back, as others come in front of it. The places past
    // the end first, then the others from the back: each listed logger is written to its new
    // place before its old one is overwritten.
    const int32_t listed = count_;
    for (int32_t i = listed; i < count; ++i) loggers_[i] = loggers[i];
    completeBeforePublishing();
    if (count > listed) count_ = count;
    for (int32_t i = (listed < count ? listed : count) - 1; i >= 0; --i) {
        loggers_[i] = loggers[i];
        completeBeforePublishing();
    }
    count_ = count;
}

Logger* LoggerList::removeLast() {
    // The count drops before the logger is handed out, so a walk that starts after this no longer
    // reaches a logger the caller may destroy.
    --count_;
    completeBeforePublishing();
    return loggers_[count_];
}

void LoggerList::release() {
    Logger** loggers = loggers_;
    // The fields are cleared before the array is freed, so a walk starting afterwards sees an
    // empty list instead of freed memory.
    count_ = 0;
    loggers_ = nullptr;
    capacity_ = 0;
    completeBeforePublishing();
    std::free(loggers);
}

}  // namespace quillet
