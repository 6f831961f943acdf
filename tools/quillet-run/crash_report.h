// When the plugin crashes, the last line of output shows what quillet-run was doing and what
// ended it, e.g.
//   log(LOG_LEVEL_INFO=1, "%s", 12) -> crashed (SIGSEGV)
// and quillet-run exits with kExitCrashed. A call's line is printed and flushed up to "-> "
// before the plugin runs, so the crash report only has to finish it.
//
// The handlers are installed before the plugin starts. A plugin that installs handlers of its
// own may hand a crash on to the one it found there: ours works called that way (with the
// signal's number, information and context, or on Windows with the exception's pointers) as
// well as called by the system.
#pragma once

#include <ostream>

#include "exit_status.h"

namespace quillet::run {

// On POSIX for the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), on
// an alternate stack so that a stack overflow is reported too; on Windows as the unhandled-
// exception filter (which a stack overflow reaches through a vectored handler), and for abort().
void installCrashHandlers();

// While it lives, a crash is reported as `context` followed by "crashed (SIGNAL)". It flushes
// `shown` first, so that every line printed before it stays on stdout. `context` must outlive
// the phase; "" suits a call, whose line already stands on stdout up to "-> ".
class CrashContext {
  public:
    CrashContext(std::ostream& shown, const char* context);
    ~CrashContext();
    CrashContext(const CrashContext&) = delete;
    CrashContext& operator=(const CrashContext&) = delete;

  private:
    const char* previous_;
};

}  // namespace quillet::run
