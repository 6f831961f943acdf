#include "registry/logger_handles.h"

#include <cstring>
#include <type_traits>

#include "logger/engine_storage.h"
#include "registry/logger_registry.h"

namespace quillet {

LoggerHandles theLoggerHandles;
static_assert((static_cast<void>(LoggerHandles()), true), "built at compile time");
static_assert(std::is_trivially_destructible_v<LoggerHandles>);
static_assert(std::is_trivially_copyable_v<LoggerHandle>, "lives in raw engine storage");

LoggerHandle* LoggerHandles::existingHandleOn(int32_t loggerId) const {
    if (loggerId == kNoLogger) return nullptr;
    // A walk over the entries ever used: this runs when a script asks for a handle (Create,
    // Find, Active), never on the message path, and a game holds a handful.
    for (int32_t at = 0; at < reach_; ++at) {
        LoggerHandle& handle = entries_[at];
        if (handle.inUse && handle.loggerId == loggerId) return &handle;
    }
    return nullptr;
}

LoggerHandle* LoggerHandles::makeHandle(int32_t loggerId) {
    if (!entries_) {
        const std::size_t bytes = sizeof(LoggerHandle) * kHandleCapacity;
        char* block = acquireEngineStorage(bytes, granted_);
        if (!block) return nullptr;
        std::memset(block, 0, bytes);
        entries_ = reinterpret_cast<LoggerHandle*>(block);
    }
    LoggerHandle* found = nullptr;
    for (int32_t at = 0; at < reach_ && !found; ++at) {
        if (!entries_[at].inUse) found = &entries_[at];
    }
    if (!found) {
        if (reach_ == kHandleCapacity) return nullptr;
        found = &entries_[reach_++];
    }
    *found = {loggerId, 1, 0, 0};
    ++inUse_;
    return found;
}

void LoggerHandles::release(LoggerHandle& handle) {
    if (!handle.inUse) return;
    handle = {kNoLogger, 0, 0, 0};
    --inUse_;
}

void LoggerHandles::releaseAll() {
    releaseEngineStorage(reinterpret_cast<char*>(entries_), granted_);
    entries_ = nullptr;
    granted_ = 0;
    reach_ = 0;
    inUse_ = 0;
}

}  // namespace quillet
