// Whether quillet-run's output reached its reader: a terminal, a file, a pipe. A write that
// fails is an error like a file that cannot be written (exit code 2, a message on stderr),
// except when the reader of a pipe has gone (`quillet-run s.calls | head -1`): it chose to stop
// reading, so the tool stops quietly. Either way no statement runs after the output failed,
// and the plugin is still unloaded, so its log files end with the last call made.
#pragma once

#include <ostream>

namespace quillet::run {

// A write to a pipe whose reader has gone then fails with EPIPE rather than ending the process
// by SIGPIPE, which would leave the plugin loaded and its buffered lines unwritten. Set before
// the plugin starts, so that the plugin finds the signal ignored, as a host that handles its
// own pipes leaves it.
void ignoreBrokenPipes();

// Flushes `out` and stdout under it; false once a write has failed.
bool outputWritten(std::ostream& out);

// The last flush and the close of stdout, at exit: `status` when all was written, else
// kExitFailed, said on stderr unless the reader went away.
int finishOutput(int status);

}  // namespace quillet::run
