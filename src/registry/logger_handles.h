// The handles a script holds on loggers (its `Logger*` values). A handle is not a second kind
// of logger: it holds a logger's id and is resolved through the registry at every call, so a
// handle outlives its logger (it then finds none). A logger has at most one handle at a time,
// so that two handles on one logger compare equal in script.
//
// A handle rebuilt from a saved game leads only to the logger the save knew. The engine
// rebuilds the handles before it brings the registry's saved state (RESTOREGAME, which a save
// without Quillet data does not bring), so each waits with the id and the name its bytes hold,
// leading to none, until the restore is over (checkRebuiltHandles): then it leads to the live
// logger of that id if that logger bears that name, the one the registry's restore brought
// back or, where there was none to bring or it was refused, the one the save was made with;
// else it is a closed handle. Once checked, a handle follows its logger's id like any other.
//
// Handles are the objects whose addresses the engine keeps, so they live in engine storage,
// where the engine's address rule lets it keep them (logger/engine_storage.h). Each keeps the
// key the engine gave it, by which it goes back to the engine whenever a script is handed it
// again. The store grows as a game's loggers do, and as the handles an engine has not let go
// of yet (AGS 4.0 lets go of dropped ones at the next frame): in steps, blocks each twice the
// one before, and no handle ever moves, as the engine holds its address. Only memory limits
// their number; a script that asks for one past it gets none rather than a crash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/logger.h"
#include "registry/logger_registry.h"

namespace quillet {

struct LoggerHandle {
    // The logger's id; kNoLogger for a handle that leads to none whatever the registry holds
    // (closed, or rebuilt from a saved game and not checked yet).
    int32_t loggerId;
    // Zero for a free entry of the store.
    int32_t inUse;
    // The engine's key for it, from its registration or its rebuilding from a saved game.
    int32_t engineKey;
    // Non-zero for a handle rebuilt from a saved game that waits for checkRebuiltHandles. Also
    // makes the size a power of two, so that finding a handle from its address, which every
    // message through a handle does, takes a mask and a shift rather than a division.
    int32_t awaitingCheck;
};
static_assert((sizeof(LoggerHandle) & (sizeof(LoggerHandle) - 1)) == 0);

class LoggerHandles {
  public:
    static constexpr int32_t kNoLogger = 0;
    // The store's first step, taken at the first handle made: many more handles than a game
    // keeps at once, in one block of 32 KiB. Each step after it holds twice the one before.
    static constexpr int32_t kFirstStepHandles = 2048;
    // Steps enough for as many handles as an int counts, far more than memory holds.
    static constexpr int kMostSteps = 20;

    constexpr LoggerHandles() = default;
    LoggerHandles(const LoggerHandles&) = delete;
    LoggerHandles& operator=(const LoggerHandles&) = delete;

    // The handle already held on the logger of `loggerId`, or null. Rebuilt handles are
    // checked first, so that one of them is found on the logger it leads to.
    LoggerHandle* existingHandleOn(int32_t loggerId);
    // A new handle on `loggerId` (kNoLogger included), with no engine key yet: null when no
    // storage can be had for another step. The caller makes sure the logger has no handle
    // yet where that matters.
    LoggerHandle* makeHandle(int32_t loggerId);
    // A new handle rebuilt from a saved game's bytes that name the logger of `savedId` (not
    // kNoLogger) bearing the `nameLength` bytes at `name`: it leads to none until checked. Null
    // as makeHandle; a closed handle when no memory can be had to keep the name.
    LoggerHandle* makeRebuiltHandle(int32_t savedId, const char* name, std::size_t nameLength);
    // Checks every rebuilt handle that waits: it leads to the live logger of its saved id when
    // that logger bears its saved name and has no handle yet, else to none, for good.
    void checkRebuiltHandles();
    bool anyAwaitingCheck() const { return awaitingCount_ != 0; }
    // The handle at `address` when it is one of ours and in use, else null: the engine hands
    // back what it was given, but an address is checked before it is believed.
    LoggerHandle* handleAt(const void* address) const {
        if (LoggerHandle* handle = firstStepHandleAt(address)) return handle;
        return stepCount_ > 1 ? handleInLaterStepAt(address) : nullptr;
    }
    // handleAt in the first step alone, as the message path takes it inline (loggerAt): the
    // entry in use at `address`, else null.
    LoggerHandle* firstStepHandleAt(const void* address) const {
        const Step& first = steps_[0];
        // Unsigned, so that an address below the step wraps round to far above it: one
        // compare for both ends (an empty store has a reach of 0).
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(first.entries);
        if (offset >= static_cast<std::uintptr_t>(first.reach) * sizeof(LoggerHandle)) {
            return nullptr;
        }
        if (offset % sizeof(LoggerHandle) != 0) return nullptr;
        LoggerHandle& handle = first.entries[offset / sizeof(LoggerHandle)];
        return handle.inUse ? &handle : nullptr;
    }
    // Frees a handle; the logger is not touched.
    void release(LoggerHandle& handle);
    // Frees every handle and the store's blocks: for when the module goes away.
    void releaseAll();

    int32_t inUseCount() const { return inUse_; }
    // The steps taken so far.
    int stepCount() const { return stepCount_; }

  private:
    // One step of the store: a block of `kFirstStepHandles << index` entries.
    struct Step {
        LoggerHandle* entries;
        std::size_t granted;
        // Entries at and past `reach` have never been used: the walks stop there. Every step
        // but the last is used to its end.
        int32_t reach;
    };
    static constexpr int32_t stepHandles(int index) { return kFirstStepHandles << index; }
    LoggerHandle* handleInLaterStepAt(const void* address) const;
    // A free entry among those ever used, or null.
    LoggerHandle* freeEntry() const;
    // An entry never used, from a new step when the last is used to its end; null when no
    // storage can be had for one.
    LoggerHandle* unusedEntry();

    // A rebuilt handle's logger as its saved bytes name it, until it is checked.
    struct AwaitedLogger {
        LoggerHandle* handle;
        int32_t id;
        std::size_t nameLength;
        char* name;  // a block of the C library's
    };
    // Forgets the awaited logger at `index` of the list.
    void dropAwaited(int32_t index);
    LoggerHandle* existingHandleOnChecked(int32_t loggerId) const;

    Step steps_[kMostSteps] = {};
    int stepCount_ = 0;
    // The entries ever used, in every step, and those in use among them.
    int32_t everUsed_ = 0;
    int32_t inUse_ = 0;
    // The rebuilt handles that wait for their check, in a block of the C library's.
    AwaitedLogger* awaited_ = nullptr;
    int32_t awaitingCount_ = 0;
    int32_t awaitedCapacity_ = 0;
};

// The module's handles, state that takes no code to exist (platform/no_code_at_load.h).
extern LoggerHandles theLoggerHandles;
inline LoggerHandles& loggerHandles() {
    return theLoggerHandles;
}

// The live logger the handle at `address` leads to, or null (no handle of ours, or one that
// leads to none). Inline: every message through a handle starts here. A handle of the first
// step that leads to a logger, as a game's handles are unless it holds thousands, costs what
// one of a single block did, with no call on the way; every other address goes the whole way,
// out of line (loggerAtAnyStep, whose one argument is this one's, so that it is a jump).
Logger* loggerAtAnyStep(const void* address);
inline Logger* loggerAt(const void* address) {
    const LoggerHandle* handle = loggerHandles().firstStepHandleAt(address);
    if (handle && handle->loggerId != LoggerHandles::kNoLogger) {
        return loggerRegistry().findLoggerById(handle->loggerId);
    }
    return loggerAtAnyStep(address);
}

// The live logger a handle leads to, or null once it is closed (or never was). A rebuilt
// handle used before the engine's restore events checked it (an engine that sends none after
// a save without Quillet data) is checked first.
inline Logger* loggerOf(const LoggerHandle& handle) {
    if (handle.loggerId == LoggerHandles::kNoLogger) {
        if (!handle.awaitingCheck) return nullptr;
        loggerHandles().checkRebuiltHandles();
        if (handle.loggerId == LoggerHandles::kNoLogger) return nullptr;
    }
    return loggerRegistry().findLoggerById(handle.loggerId);
}

}  // namespace quillet
