/*
 * Keeps an array slot per id at id minus first_. Growing is split from filling: reserve and
 * reserveOne may fail, while add and rebuild write without checking capacity and so must follow a
 * reservation that succeeded.
 */
#include "registry/id_index.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

constexpr int32_t kFirstCapacity = 16;

}  // namespace

bool IdIndex::reserve(int32_t count) {
    if (count <= capacity_) return true;
    auto* entries = static_cast<Logger**>(
        std::realloc(entries_, sizeof(Logger*) * static_cast<std::size_t>(count)));
    if (!entries) return false;
    entries_ = entries;
    capacity_ = count;
    return true;
}

void IdIndex::rebuild(Logger* const* loggers, int32_t count, int32_t lastId) {
    count_ = 0;
    if (count == 0) return;
    first_ = loggers[0]->id();
    count_ = lastId - first_ + 1;
    // Ids deleted within the window must read as null. With loggers 5 and 8 and lastId 9, count_
    // is 5, slots 0 and 3 are filled and the rest stay null.
    std::memset(entries_, 0, sizeof(Logger*) * static_cast<std::size_t>(count_));
    for (int32_t i = 0; i < count; ++i) entries_[loggers[i]->id() - first_] = loggers[i];
}

bool IdIndex::reserveOne() {
    if (count_ < capacity_) return true;
    if (capacity_ > INT32_MAX / 2) return false;
    const int32_t capacity = capacity_ > 0 ? capacity_ * 2 : kFirstCapacity;
    auto* entries = static_cast<Logger**>(std::realloc(entries_, sizeof(Logger*) * capacity));
    if (!entries) return false;
    entries_ = entries;
    capacity_ = capacity;
    return true;
}

void IdIndex::add(Logger* logger) {
    if (count_ == 0) first_ = logger->id();
    entries_[count_++] = logger;
}

void IdIndex::remove(int32_t id) {
    const uint32_t offset = static_cast<uint32_t>(id) - static_cast<uint32_t>(first_);
    if (offset >= static_cast<uint32_t>(count_)) return;
    entries_[offset] = nullptr;
    if (offset != 0) return;
    // The window starts at the lowest id still registered, so deleted ids do not pile up in
    // front of it.
    int32_t dead = 1;
    while (dead < count_ && !entries_[dead]) ++dead;
    // With 3 removed, 4 already gone and 5 alive, dead is 2, so first_ becomes 5 and count_ 1.
    // When nobody is left, count_ reaches 0 and the next add sets first_ afresh.
    count_ -= dead;
    first_ += dead;
    std::memmove(entries_, entries_ + dead, sizeof(Logger*) * count_);
}

void IdIndex::release() {
    std::free(entries_);
    entries_ = nullptr;
    first_ = 0;
    count_ = 0;
    capacity_ = 0;
}

}  // namespace quillet
