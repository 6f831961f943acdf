// The handles a script holds on loggers (its `Logger*` values). A handle is not a second kind
// of logger: it holds a logger's id and is resolved through the registry at every call, so a
// handle outlives its logger (it then finds none) and one rebuilt from a saved game before the
// registry is restored finds the restored logger once it is. A logger has at most one handle
// at a time, so that two handles on one logger compare equal in script.
//
// Handles are the objects whose addresses the engine keeps, so they live in engine storage,
// where the engine's address rule lets it keep them (logger/engine_storage.h). Each keeps the
// key the engine gave it, by which it goes back to the engine whenever a script is handed it
// again. Their number is fixed (kHandleCapacity), taken as one block at the first handle
// made: a script that asks for more gets none rather than a crash.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/logger.h"
#include "registry/logger_registry.h"

namespace quillet {

struct LoggerHandle {
    // The logger's id; kNoLogger for a handle that leads to none whatever the registry holds
    // (rebuilt from a save of a handle whose logger was closed).
    int32_t loggerId;
    // Zero for a free entry of the pool.
    int32_t inUse;
    // The engine's key for it, from its registration or its rebuilding from a saved game.
    int32_t engineKey;
    // Makes the size a power of two, so that finding a handle from its address, which every
    // message through a handle does, takes a mask and a shift rather than a division.
    int32_t unused;
};
static_assert((sizeof(LoggerHandle) & (sizeof(LoggerHandle) - 1)) == 0);

class LoggerHandles {
  public:
    static constexpr int32_t kNoLogger = 0;
    // Many more handles than loggers a game keeps at once; one block of 32 KiB.
    static constexpr int32_t kHandleCapacity = 2048;

    constexpr LoggerHandles() = default;
    LoggerHandles(const LoggerHandles&) = delete;
    LoggerHandles& operator=(const LoggerHandles&) = delete;

    // The handle already held on the logger of `loggerId`, or null.
    LoggerHandle* existingHandleOn(int32_t loggerId) const;
    // A new handle on `loggerId` (kNoLogger included), with no engine key yet: null when the
    // pool is full or no storage could be had. The caller makes sure the logger has no handle
    // yet where that matters.
    LoggerHandle* makeHandle(int32_t loggerId);
    // The handle at `address` when it is one of ours and in use, else null: the engine hands
    // back what it was given, but an address is checked before it is believed.
    // Inline: every message through a handle starts here.
    LoggerHandle* handleAt(const void* address) const {
        // Unsigned, so that an address below the pool wraps round to far above it: one
        // compare for both ends (an empty pool has a reach of 0).
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(entries_);
        if (offset >= static_cast<std::uintptr_t>(reach_) * sizeof(LoggerHandle)) return nullptr;
        if (offset % sizeof(LoggerHandle) != 0) return nullptr;
        LoggerHandle& handle = entries_[offset / sizeof(LoggerHandle)];
        return handle.inUse ? &handle : nullptr;
    }
    // Frees a handle; the logger is not touched.
    void release(LoggerHandle& handle);
    // Frees every handle and the pool's block: for when the module goes away.
    void releaseAll();

    int32_t inUseCount() const { return inUse_; }

  private:
    LoggerHandle* entries_ = nullptr;
    std::size_t granted_ = 0;
    // Entries at and past `reach_` have never been used: the walks stop there.
    int32_t reach_ = 0;
    int32_t inUse_ = 0;
};

// The module's handles, state that takes no code to exist (platform/no_code_at_load.h).
extern LoggerHandles theLoggerHandles;
inline LoggerHandles& loggerHandles() {
    return theLoggerHandles;
}

// The live logger a handle leads to, or null once it is closed (or never was).
inline Logger* loggerOf(const LoggerHandle& handle) {
    if (handle.loggerId == LoggerHandles::kNoLogger) return nullptr;
    return loggerRegistry().findLoggerById(handle.loggerId);
}

}  // namespace quillet
