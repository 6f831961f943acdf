// The final write: what the plugin does for its loggers at a fatal event, the one reaction the
// fatal handlers run (platform/signals.h; the host installs them at the engine's start and
// removes them at unload). Every logger's lines reach its file, the file of a logger that is
// on ends with the stop marker naming the event (logger/final_write.h), and then the event goes
// on as it would have without the plugin.
#pragma once

#include "platform/signals.h"

namespace quillet {

// Writes every registered logger's held bytes and buffered lines to its file and, for those
// that are on, the named stop marker, with nothing but the system's write calls
// (async-signal-safe); the files are left alone afterwards. Only the first call writes
// anything. A fatal event on another thread while the loggers are being changed waits for the
// change to end, about 100 ms at most, and writes nothing when it does not; one in the middle
// of a change on this thread writes what the change has published so far.
void finalWriteOfAllLoggers(platform::FatalKind kind, const char* name);

// Whether finalWriteOfAllLoggers has been called: the process is ending, and what is left of
// the loggers is best left alone (a change on another thread may never end).
bool finalWriteStarted();

}  // namespace quillet
