// The fatal handlers: the system's side of a fatal event, what ends a game without its own quit.
// They catch it (on POSIX the crash signals and the other signals whose default action ends
// the process, on Windows an exception nothing else handles and the C runtime's abort), run one
// reaction first, and then chain to what was there before (the host's own handler, or the
// system's default), so that the event goes on as it would have without the plugin.
#pragma once

#include <cstddef>

namespace quillet::platform {

// What the fatal event is: a crash (a fault, abort(), an exception), or a signal sent to the
// process (the terminal closed, a kill, a timer, a resource limit) that would have ended it.
enum class FatalKind { Crash, Signal };

// When the reaction runs: as the event ends the process (Ending), or as a fatal exception is
// raised that a handler of the host's may yet take, after which the game may go on (Raised:
// on Windows only, from a vectored handler, which sees an exception before any frame-based
// handler does; the official Windows engine runs the whole game inside such a frame).
enum class FatalMoment { Ending, Raised };

// What runs first, with the event's name as crash reports give it ("SIGSEGV", "SIGHUP",
// "EXCEPTION_ACCESS_VIOLATION", "exception 0x…" for a code with no name). On POSIX it runs in
// a signal handler: it may call only async-signal-safe functions.
using FatalReaction = void (*)(FatalKind kind, const char* name, FatalMoment moment);

// On the thread that runs the game's scripts; once only. POSIX: handlers for SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT, and an alternate signal stack for this thread, so that a stack
// overflow is caught too; and for each other signal whose default action ends the process,
// where that default is still in place now (a signal the host handles or ignores is its own
// business), a handler that reacts and then lets the default end the process. SIGXFSZ raised
// by the plugin's own write is let go: that write is then only refused (EFBIG). Windows: the
// unhandled-exception filter and the C runtime's SIGABRT handler (Ending), and a vectored
// exception handler, first in line, for the fatal exception codes (Raised), which always lets
// the search for a handler go on.
void installFatalHandlers(FatalReaction reaction);
// Puts back what was there before, wherever nobody has replaced ours meanwhile, so that no
// handler points into an unloaded library.
void removeFatalHandlers();

#ifndef _WIN32
// A row of the POSIX handlers' own table: a signal they catch, and when.
struct CaughtSignal {
    enum class Catch {
        // A crash: always caught, the host's handler chained.
        Always,
        // Caught only where the default action is in place at the start.
        WhereDefault,
        // As WhereDefault, but let go when the plugin's own write raised it: that write is
        // then refused (EFBIG) and the game goes on.
        WhereDefaultButOwnWrites,
    };

    int number;
    const char* name;
    FatalKind kind;
    Catch when;
};
struct CaughtSignals {
    const CaughtSignal* rows;
    std::size_t count;
    const CaughtSignal* begin() const { return rows; }
    const CaughtSignal* end() const { return rows + count; }
};
// The table the handlers install from and look up in, for a test that walks it.
CaughtSignals caughtSignals();
#endif

}  // namespace quillet::platform
