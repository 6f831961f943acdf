// What the plugin does for its loggers when the game crashes: the crash handlers' one call into
// the plugin, and the whole of what decides and writes a crash's lines (crash_write_out.cpp
// maps the path from the signal to the bytes on disk).
#pragma once

#include "platform/signals.h"

namespace quillet {

// Writes every registered logger's held bytes and buffered lines to its file and, for those
// that are on, the line "---- Log Stopped (crash: CAUSE) ----" ("(signal: CAUSE)" for a signal
// that ends the process without a crash), with nothing but the system's
// write calls (async-signal-safe); the files are left alone afterwards. Only the first call
// writes anything. A crash on another thread while the loggers are being changed waits for the
// change to end, about 100 ms at most, and writes nothing when it does not; a crash in the
// middle of a change on this thread writes what the change has published so far.
void writeOutAllLoggersAfterCrash(platform::FatalKind kind, const char* cause);

// Whether writeOutAllLoggersAfterCrash has been called: the process is crashing, and what is
// left of the loggers is best left alone (a change on another thread may never end).
bool crashWriteOutCalled();

}  // namespace quillet
