// The system's side of what ends a game without its own quit: catching it (the fatal signals
// and the other signals whose default action ends the process on POSIX, an exception nothing
// else handles and the C runtime's abort on Windows), running one reaction first, and then
// handing it on to what was there before (the host's own handler, or the system's default), so
// that it goes on as it would have without the plugin.
#pragma once

namespace quillet::platform {

// What ends the process: a crash (a fault, abort(), an exception), or a signal sent to it
// (the terminal closed, a kill, a timer, a resource limit) that would have ended it.
enum class Ending { Crash, Signal };

// What runs first, with the ending's name as crash reports give it ("SIGSEGV", "SIGHUP",
// "EXCEPTION_ACCESS_VIOLATION", "exception 0x…" for a code with no name). On POSIX it runs in
// a signal handler: it may call only async-signal-safe functions.
using EndingReaction = void (*)(Ending ending, const char* cause);

// On the thread that runs the game's scripts; once only. POSIX: handlers for SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT, and an alternate signal stack for this thread, so that a stack
// overflow is caught too; and for each other signal whose default action ends the process,
// where that default is still in place now (a signal the host handles or ignores is its own
// business), a handler that reacts and then lets the default end the process. SIGXFSZ raised
// by the plugin's own write is let go: that write is then only refused (EFBIG). Windows: the
// unhandled-exception filter and the C runtime's SIGABRT handler.
void catchEndings(EndingReaction reaction);
// Puts back what was there before, wherever nobody has replaced ours meanwhile, so that no
// handler points into an unloaded library.
void stopCatchingEndings();

}  // namespace quillet::platform
