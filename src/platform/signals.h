// The system's side of a crash: catching what ends a crashing game (the fatal signals on POSIX,
// an exception nothing else handles on Windows), running one reaction first, and then handing
// the crash on to what was there before (the host's own handler, or the system's default), so
// that it goes on as it would have without the plugin.
#pragma once

namespace quillet::platform {

// What runs first, with the crash's name as crash reports give it ("SIGSEGV",
// "EXCEPTION_ACCESS_VIOLATION", "exception 0x…" for a code with no name). On POSIX it runs in
// a signal handler, on a stack of its own: it may call only async-signal-safe functions.
using CrashReaction = void (*)(const char* cause);

// On the thread that runs the game's scripts; once only. POSIX: handlers for SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT, and an alternate signal stack for this thread, so that a stack
// overflow is caught too. Windows: the unhandled-exception filter.
void catchCrashes(CrashReaction reaction);
// Puts back what was there before, wherever nobody has replaced ours meanwhile, so that no
// handler points into an unloaded library.
void stopCatchingCrashes();

}  // namespace quillet::platform
