// Loggers still live when the module goes away are closed as deleteLoggerAll closes them: their
// buffered lines and stop markers reach their files (unless a final write has written them
// already: then they are left alone), but not the engine's log, as the engine may be going away
// too. After a fatal exception that a handler of the host's took, with no line recorded since
// (the official Windows engine quits after its crash box), the stop markers name the exception.
// This happens only when the module is unloaded or the process ends, never when a thread of the
// host starts or ends: those notifications come on other threads, while a script may be using the
// loggers.
#include "host/engine_connection.h"
#include "platform/signals.h"
#include "registry/final_write.h"
#include "registry/logger_handles.h"
#include "registry/logger_registry.h"

namespace quillet::host {

namespace {

void clearLoggers() {
    disconnectEngine();
    // After a final write (the Windows crash handlers before ours end the process normally)
    // the loggers are left as they are: their lines are written already, and a thread that was
    // changing them may be gone without finishing.
    if (!finalWriteStarted()) {
        if (loggerRegistry().liveCount() > 0) {
            const char* marker = stopMarkerAfterRaisedException();
            loggerRegistry().closeAndRemoveAllLoggers(marker ? marker : Logger::kStopMarker);
        }
        // What could not be shut down (a logger left without a file) goes unwritten, with the
        // registry's own storage.
        loggerRegistry().dropAllLoggersAtUnload();
        // The engine has let go of every handle by now (Dispose with force, before shutdown).
        loggerHandles().releaseAll();
    }
    // Last, so that a crash in the clean-up is still caught, and before the code goes.
    platform::removeFatalHandlers();
}

}  // namespace

}  // namespace quillet::host

#ifdef _WIN32

namespace {
constexpr unsigned long kProcessDetach = 0;  // DLL_PROCESS_DETACH
}

extern "C" int __stdcall DllMain(void*, unsigned long reason, void*) {
    if (reason == kProcessDetach) quillet::host::clearLoggers();
    return 1;
}

#else

namespace {

// Destroyed when the library is unloaded (dlclose) or at process exit, while the loggers'
// files can still be written. The registry itself needs no destruction, so it outlives this
// object.
struct ClearLoggersAtUnload {
    ~ClearLoggersAtUnload() { quillet::host::clearLoggers(); }
} clearLoggersAtUnload;

}  // namespace

#endif
