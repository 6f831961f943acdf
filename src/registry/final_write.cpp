// The final write, from the system's report of a fatal event to the bytes on disk:
//
// 1. The system reports it: a fatal signal on POSIX, an exception nothing handled or abort()
//    on Windows. The fatal handlers catch it (platform/signals_posix.cpp, signals_windows.cpp;
//    on a stack of their own for a signal), which the host installs at the engine's start
//    (host/engine_entry.cpp) and removes at unload (host/unload.cpp).
// 2. They call the one reaction, finalWriteOfAllLoggers below, with the event's kind and name.
//    From here on everything is async-signal-safe: no allocation, no lock that could be held
//    by the code interrupted, no C library stream.
// 3. Only the first call writes (finalWritten). It claims the lock it shares with the calling
//    thread's changes (logger/change_lock.h): a change on another thread is waited for a
//    little, a change on this very thread cannot be and is read as it stands.
// 4. The registry's list is walked without locks (LoggerList::forEachOnce); each piece it and
//    each logger read is published in an order that keeps it whole for a reader that
//    interrupts its writer (logger/publishing.h).
// 5. Each logger writes its own lines (Logger::finalWrite, logger/final_write.cpp): first the
//    bytes its file still holds, which may begin with the rest of a line the system took a
//    part of (LogFile::finalWriteHeld); then its buffered lines, oldest first
//    (LineBuffer::forEachPublished); then, for a logger that is on, the stop marker naming the
//    event (NamedStopMarker), built once here. They are gathered in an area on the handler's
//    stack and handed to the system's write call (platform::writeAll); once the system
//    refuses bytes nothing more is written to that file, so that no line follows a cut one.
// 6. The file is then taken from the logger (LogFile::abandon): the module's clean-up at exit,
//    which may still run, leaves it alone. The handlers chain to what was there before, and the
//    event goes on as it would have.
#include "registry/final_write.h"

#include <atomic>

#include "logger/change_lock.h"
#include "logger/final_write.h"
#include "logger/logger.h"
#include "registry/logger_registry.h"

namespace quillet {

namespace {

std::atomic<bool> finalWritten{false};

}  // namespace

bool finalWriteStarted() {
    return finalWritten.load();
}

void finalWriteOfAllLoggers(platform::FatalKind kind, const char* name) {
    if (finalWritten.exchange(true)) return;
    const FinalWriteAccess access = claimForFinalWrite();
    if (access == FinalWriteAccess::Refused) return;
    const NamedStopMarker marker(kind, name);
    loggerRegistry().loggers().forEachOnce(
        [&marker](Logger& logger) { logger.finalWrite(marker); });
    releaseAfterFinalWrite(access);
}

}  // namespace quillet
