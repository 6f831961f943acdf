#include "registry/logger_handles.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "logger/doubled_capacity.h"
#include "logger/engine_storage.h"
#include "registry/logger_registry.h"

namespace quillet {

LoggerHandles theLoggerHandles;
static_assert((static_cast<void>(LoggerHandles()), true), "built at compile time");
static_assert(std::is_trivially_destructible_v<LoggerHandles>);
static_assert(std::is_trivially_copyable_v<LoggerHandle>, "lives in raw engine storage");

LoggerHandle* LoggerHandles::existingHandleOn(int32_t loggerId) {
    if (anyAwaitingCheck()) checkRebuiltHandles();
    return existingHandleOnChecked(loggerId);
}

LoggerHandle* LoggerHandles::existingHandleOnChecked(int32_t loggerId) const {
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

LoggerHandle* LoggerHandles::makeRebuiltHandle(int32_t savedId, const char* name,
                                               std::size_t nameLength) {
    LoggerHandle* handle = makeHandle(kNoLogger);
    if (!handle) return nullptr;
    if (awaitingCount_ == awaitedCapacity_) {
        const int32_t grown = doubledCapacity<int32_t>(awaitedCapacity_, 16, awaitingCount_ + 1);
        void* larger = grown ? std::realloc(awaited_, sizeof(AwaitedLogger) * grown) : nullptr;
        if (!larger) return handle;
        awaited_ = static_cast<AwaitedLogger*>(larger);
        awaitedCapacity_ = grown;
    }
    // A name is compared, never handed to the engine: the C library's memory does.
    char* kept = static_cast<char*>(std::malloc(nameLength > 0 ? nameLength : 1));
    if (!kept) return handle;
    if (nameLength > 0) std::memcpy(kept, name, nameLength);
    awaited_[awaitingCount_++] = {handle, savedId, nameLength, kept};
    handle->awaitingCheck = 1;
    return handle;
}

void LoggerHandles::checkRebuiltHandles() {
    // In the order of their rebuilding, so that of two handles a damaged save names on one
    // logger the first leads to it.
    for (int32_t at = 0; at < awaitingCount_; ++at) {
        const AwaitedLogger& awaited = awaited_[at];
        const Logger* logger = loggerRegistry().findLoggerById(awaited.id);
        awaited.handle->awaitingCheck = 0;
        if (logger && logger->scriptName().equals(awaited.name, awaited.nameLength) &&
            !existingHandleOnChecked(awaited.id)) {
            awaited.handle->loggerId = awaited.id;
        }
        std::free(awaited.name);
    }
    awaitingCount_ = 0;
}

void LoggerHandles::dropAwaited(int32_t index) {
    std::free(awaited_[index].name);
    awaited_[index] = awaited_[--awaitingCount_];
}

void LoggerHandles::release(LoggerHandle& handle) {
    if (!handle.inUse) return;
    if (handle.awaitingCheck) {
        for (int32_t at = 0; at < awaitingCount_; ++at) {
            if (awaited_[at].handle == &handle) {
                dropAwaited(at);
                break;
            }
        }
    }
    handle = {kNoLogger, 0, 0, 0};
    --inUse_;
}

void LoggerHandles::releaseAll() {
    while (awaitingCount_ > 0) dropAwaited(awaitingCount_ - 1);
    std::free(awaited_);
    awaited_ = nullptr;
    awaitedCapacity_ = 0;
    releaseEngineStorage(reinterpret_cast<char*>(entries_), granted_);
    entries_ = nullptr;
    granted_ = 0;
    reach_ = 0;
    inUse_ = 0;
}

}  // namespace quillet
