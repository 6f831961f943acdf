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
//
// A fatal exception on Windows comes here first as Raised, from the vectored handler, before
// any handler of the host's has taken it: the same claim and walk, but each logger hands its
// lines to the system and goes on (Logger::writeOutAtException), and the exception is kept by
// name. A host without a handler of its own then ends in the filter, and so in the final write
// above; one that takes the exception and quits ends in the clean-up at unload, which closes
// the loggers with the stop marker naming the exception unless a line was recorded since.
#include "registry/final_write.h"

#include <atomic>
#include <cstring>

#include "logger/change_lock.h"
#include "logger/final_write.h"
#include "logger/logger.h"
#include "platform/no_code_at_load.h"
#include "registry/logger_registry.h"

namespace quillet {

namespace {

std::atomic<bool> finalWritten{false};

// The stop marker naming the fatal exception raised last, until a line recorded since forgets
// it; state that takes no code to exist.
struct RaisedException {
    std::atomic<bool> remembered;
    char marker[NamedStopMarker::kRoom];
};
static_assert(kNoCodeAtLoadOrUnload<RaisedException>);
RaisedException raised;

void writeOutAtRaisedException(const char* name) {
    const FinalWriteAccess access = claimForFinalWrite();
    // Only what the loggers are can tell a line recorded since: with a change of the loggers
    // interrupted or still under way, nothing is written and nothing remembered.
    if (access != FinalWriteAccess::Alone) {
        releaseAfterFinalWrite(access);
        return;
    }
    loggerRegistry().loggers().forEachOnce([](Logger& logger) { logger.writeOutAtException(); });
    const NamedStopMarker marker(platform::FatalKind::Crash, name);
    std::memcpy(raised.marker, marker.text(), marker.length() + 1);
    raised.remembered.store(true);
    releaseAfterFinalWrite(access);
}

}  // namespace

bool finalWriteStarted() {
    return finalWritten.load();
}

void finalWriteOfAllLoggers(platform::FatalKind kind, const char* name,
                            platform::FatalMoment moment) {
    if (moment == platform::FatalMoment::Raised) {
        if (!finalWritten.load()) writeOutAtRaisedException(name);
        return;
    }
    if (finalWritten.exchange(true)) return;
    const FinalWriteAccess access = claimForFinalWrite();
    if (access == FinalWriteAccess::Refused) return;
    const NamedStopMarker marker(kind, name);
    loggerRegistry().loggers().forEachOnce(
        [&marker](Logger& logger) { logger.finalWrite(marker); });
    releaseAfterFinalWrite(access);
}

const char* stopMarkerAfterRaisedException() {
    if (!raised.remembered.load()) return nullptr;
    for (const Logger* logger : loggerRegistry().loggers()) {
        if (logger->recordedSinceException()) {
            raised.remembered.store(false);
            return nullptr;
        }
    }
    return raised.marker;
}

}  // namespace quillet
