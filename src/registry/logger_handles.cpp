/*
 * Stores script handles in blocks of engine storage called steps. A full step is followed by a new
 * one and is never reallocated, so a handle's address stays valid until releaseAll. Released
 * entries are reused before a step grows. A handle rebuilt from a save starts on no logger and
 * waits in awaited_ with its saved id and name; the next existingHandleOn settles those waiting,
 * before it searches.
 */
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
// No destructor runs for this object at exit, so its memory goes back only through releaseAll.
static_assert(std::is_trivially_destructible_v<LoggerHandles>);
static_assert(std::is_trivially_copyable_v<LoggerHandle>, "lives in raw engine storage");

// Waiting handles are settled first: one of them may belong to this very logger, and a search
// before that would miss it.
LoggerHandle* LoggerHandles::existingHandleOn(int32_t loggerId) {
    if (anyAwaitingCheck()) checkRebuiltHandles();
    return existingHandleOnChecked(loggerId);
}

LoggerHandle* LoggerHandles::existingHandleOnChecked(int32_t loggerId) const {
    // Handles in use may stand on kNoLogger, as rebuilt ones do, and must not be found as if they
    // shared a logger.
    if (loggerId == kNoLogger) return nullptr;
    // A walk over the entries ever used: this runs when a script asks for a handle (Create,
    // Find, Active), never on the message path, and a game holds a handful.
    for (int index = 0; index < stepCount_; ++index) {
        const Step& step = steps_[index];
        for (int32_t at = 0; at < step.reach; ++at) {
            LoggerHandle& handle = step.entries[at];
            if (handle.inUse && handle.loggerId == loggerId) return &handle;
        }
    }
    return nullptr;
}

LoggerHandle* LoggerHandles::handleInLaterStepAt(const void* address) const {
    for (int index = 1; index < stepCount_; ++index) {
        const Step& step = steps_[index];
        // Unsigned, so an address below the block wraps to a huge offset and fails the range test
        // like one past its end.
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(step.entries);
        if (offset >= static_cast<std::uintptr_t>(step.reach) * sizeof(LoggerHandle)) continue;
        // An address inside an entry, not at its start, is no handle.
        if (offset % sizeof(LoggerHandle) != 0) return nullptr;
        LoggerHandle& handle = step.entries[offset / sizeof(LoggerHandle)];
        return handle.inUse ? &handle : nullptr;
    }
    return nullptr;
}

LoggerHandle* LoggerHandles::freeEntry() const {
    for (int index = 0; index < stepCount_; ++index) {
        const Step& step = steps_[index];
        for (int32_t at = 0; at < step.reach; ++at) {
            if (!step.entries[at].inUse) return &step.entries[at];
        }
    }
    return nullptr;
}

LoggerHandle* LoggerHandles::unusedEntry() {
    // A step is full when its reach equals its planned size; only then is another acquired. If
    // that fails, the store is unchanged.
    if (stepCount_ == 0 || steps_[stepCount_ - 1].reach == stepHandles(stepCount_ - 1)) {
        if (stepCount_ == kMostSteps) return nullptr;
        const std::size_t bytes = sizeof(LoggerHandle) * stepHandles(stepCount_);
        std::size_t granted = 0;
        char* block = acquireEngineStorage(bytes, granted);
        if (!block) return nullptr;
        std::memset(block, 0, bytes);
        steps_[stepCount_++] = {reinterpret_cast<LoggerHandle*>(block), granted, 0};
    }
    Step& last = steps_[stepCount_ - 1];
    ++everUsed_;
    return &last.entries[last.reach++];
}

LoggerHandle* LoggerHandles::makeHandle(int32_t loggerId) {
    // Free entries first, so that the store grows only when every entry is in use; the walk
    // for one is made only when there is one to find.
    LoggerHandle* found = inUse_ < everUsed_ ? freeEntry() : unusedEntry();
    if (!found) return nullptr;
    *found = {loggerId, 1, 0, 0};
    ++inUse_;
    return found;
}

// Null means only that no entry could be had. When memory for the waiting record runs out, the
// handle is still returned, but with awaitingCheck 0 it is never matched to its logger.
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
        // The id must still exist, bear the saved name and have no handle yet. If two saved
        // handles both name logger 4, the first takes it and the second stays on kNoLogger.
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
    // The rest keep their order, which checkRebuiltHandles goes by.
    std::memmove(awaited_ + index, awaited_ + index + 1,
                 sizeof(AwaitedLogger) * (awaitingCount_ - index - 1));
    --awaitingCount_;
}

void LoggerHandles::release(LoggerHandle& handle) {
    // A second release must not lower inUse_ again.
    if (!handle.inUse) return;
    // The waiting record points at this entry. Left behind, it would let a later check put its
    // logger into an entry since given to another handle.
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
    for (int index = 0; index < stepCount_; ++index) {
        // Storage goes back with the size granted, which acquireEngineStorage reports separately
        // from the size asked for.
        releaseEngineStorage(reinterpret_cast<char*>(steps_[index].entries), steps_[index].granted);
        steps_[index] = {};
    }
    stepCount_ = 0;
    everUsed_ = 0;
    inUse_ = 0;
}

Logger* loggerAtAnyStep(const void* address) {
    const LoggerHandle* handle = loggerHandles().handleAt(address);
    return handle ? loggerOf(*handle) : nullptr;
}

}  // namespace quillet
