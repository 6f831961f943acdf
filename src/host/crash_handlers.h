// The game's crash, as far as the plugin sees it: when the game dies of a fatal signal (POSIX),
// an exception nothing else handles or abort() (Windows), every logger's lines reach its file
// first, ending in "---- Log Stopped (crash: CAUSE) ----", and then the crash goes on as it
// would have without the plugin: the handler there before (the host's own, or the system's
// default) takes it over. The same for a signal whose default action ends the process (POSIX;
// "(signal: SIGHUP)"), where the host left that default in place.
#pragma once

namespace quillet::host {

// At the engine's start, on the thread that runs the game's scripts; once only. POSIX: handlers
// for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, and an alternate signal stack for this
// thread, so that a stack overflow in a script is caught too; handlers for the other signals
// that end a process, where their default is in place. Windows: the unhandled-exception
// filter and a SIGABRT handler.
void installCrashHandlers();
// Before the library goes: puts back what was there before, wherever nobody has replaced ours
// meanwhile, so that no handler points into an unloaded library.
void removeCrashHandlers();

}  // namespace quillet::host
