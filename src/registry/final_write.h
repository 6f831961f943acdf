// The final write: what the plugin does for its loggers at a fatal event, the one reaction the
// fatal handlers run (platform/signals.h; the host installs them at the engine's start and
// removes them at unload). Every logger's lines reach its file, the file of a logger that is
// on ends with the stop marker naming the event (logger/final_write.h), and then the event goes
// on as it would have without the plugin.
#pragma once

#include "platform/signals.h"

namespace quillet {

// The fatal handlers' reaction. Ending: writes every registered logger's held bytes and
// buffered lines to its file and, for those that are on, the named stop marker, with nothing
// but the system's write calls (async-signal-safe); the files are left alone afterwards. Only
// the first such call writes anything. A fatal event on another thread while the loggers are
// being changed waits for the change to end, about 100 ms at most, and writes nothing when it
// does not; one in the middle of a change on this thread writes what the change has published
// so far.
//
// Raised (a fatal exception that a handler of the host's may yet take): every logger's held
// bytes and buffered lines go to its file at once, without a marker, and the loggers go on
// working (Logger::writeOutAtException); the exception is remembered, for
// stopMarkerAfterRaisedException. Waited for as above; one in the middle of a change on this
// thread writes nothing, which the clean-up at exit or a later final write still does.
void finalWriteOfAllLoggers(platform::FatalKind kind, const char* name,
                            platform::FatalMoment moment);

// For the clean-up at unload: when a fatal exception was raised (Raised above) and no logger
// has recorded a line since, the stop marker naming it, which each logger closed then ends
// with, so that the next run reads that the game crashed; the game did not go on after it, and
// the host is ending the process after taking it (the official Windows engine quits after its
// crash box). Otherwise null, and the exception is forgotten: the game went on.
const char* stopMarkerAfterRaisedException();

// Whether finalWriteOfAllLoggers has been called: the process is ending, and what is left of
// the loggers is best left alone (a change on another thread may never end).
bool finalWriteStarted();

}  // namespace quillet
