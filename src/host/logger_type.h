// The Logger script type as the engine sees it: the objects it keeps are the handles of
// registry/logger_handles.h, registered with the callbacks below, which the engine calls when
// a script drops its last reference (Dispose), at a save (Serialize) and at a restore (the
// reader's Unserialize). The members that scripts call are logger_members.cpp's.
#pragma once

#include <cstdint>

#include "registry/logger_handles.h"

namespace quillet::host {

// The type's name, as the header's `builtin managed struct` and the engine know it.
inline constexpr const char* kLoggerTypeName = "Logger";

// The engine calls these as plain virtual operations: thiscall on 32-bit Windows (MinGW's own
// convention for a member function; __stdcall here crashes the engine), the one convention
// elsewhere. No virtual destructor and no other virtual: the engine's table has these three
// (and the reader's its one) in this order.
class LoggerTypeCallbacks {
  public:
    constexpr LoggerTypeCallbacks() = default;
    // The script holds the handle no more (`force` false), or the engine lets go of every
    // object (force: at quit, after a script error, at a restore). The handle goes; its logger
    // is not touched. 1: the object is gone, as every engine expects.
    virtual int Dispose(const char* address, bool force);
    virtual const char* GetType();
    // The handle's saved bytes into `buffer` of `size`: their length, or minus the length
    // needed when they do not fit.
    virtual int Serialize(const char* address, char* buffer, int size);
};

class LoggerTypeReader {
  public:
    constexpr LoggerTypeReader() = default;
    // Rebuilds the handle saved under `key` from its bytes and gives it to the engine: it
    // leads to the logger they name once the restore is over (registry/logger_handles.h).
    // Bytes that are not a handle's (a damaged save) give a handle that leads to no logger.
    virtual void Unserialize(int key, const char* data, int size);
};

// At startup, once the engine is connected: the reader for saved games.
void registerLoggerType();

// The script value for the logger of `loggerId`: its handle's address, the handle made and
// registered when it has none. 0 (null in script) when `loggerId` is no live logger's, the
// engine has no managed objects or no handle can be had (the reason is told for that one).
intptr_t handleValueFor(int32_t loggerId);

// The live logger behind a script value, or null when the value is no handle of ours or its
// logger is closed.
Logger* liveLoggerAt(intptr_t value);
// Its id, or LoggerHandles::kNoLogger.
int32_t liveLoggerIdAt(intptr_t value);

// The bytes of a saved handle: a tag, the logger's id (0 once closed), the name's length and
// the name, numbers as registry/saved_bytes.h writes them, for whoever reads the save. Exposed
// for the tests.
inline constexpr char kSavedHandleTag[4] = {'Q', 'L', 'H', '1'};
inline constexpr int kSavedHandleHeader = 12;  // the tag, the id and the name's length

}  // namespace quillet::host
