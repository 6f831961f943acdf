// The unhandled-exception filter: what a host without a crash handler of its own ends with.
// The release engine catches its crashes itself, shows its box and ends normally, and the
// module's clean-up at process detach writes the loggers out then; this filter is for every
// other host. After the reaction (the plugin's final write) it chains to the filter
// that was there before, or lets the system end the process as it would have.
//
// abort() is no exception: the C runtime raises its own SIGABRT and ends the process with exit
// code 3, and the filter never hears of it. A SIGABRT handler of the C runtime the plugin is
// linked with catches it, for the code that shares that runtime, and chains to the handler
// there before; one that comes back (or none) lets abort() end the process as it would have.
#include <windows.h>

#include <csignal>
#include <cstdint>

#include "platform/crash_causes.h"
#include "platform/signals.h"

namespace quillet::platform {

namespace {

// The exception's name, or "exception 0x" and its code.
class CauseName {
  public:
    explicit CauseName(uint32_t code) {
        for (const CrashCause& known : kWindowsExceptions) {
            if (known.code == code) {
                name_ = known.name;
                return;
            }
        }
        char* digit = unknown_ + sizeof unknown_ - 1;
        *digit = '\0';
        for (int i = 0; i < 8; ++i, code >>= 4) *--digit = "0123456789ABCDEF"[code & 15];
    }
    const char* text() const { return name_; }

  private:
    char unknown_[sizeof "exception 0x12345678"] = "exception 0x";
    const char* name_ = unknown_;
};

using AbortHandler = void (*)(int);

bool installed = false;
FatalReaction fatalReaction = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
AbortHandler previousAbort = SIG_DFL;

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
    const uint32_t code =
        pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    fatalReaction(FatalKind::Crash, CauseName(code).text());
    return previousFilter ? previousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// The C runtime has put the default back before calling this, as it does for every signal.
void onAbort(int number) {
    fatalReaction(FatalKind::Crash, "SIGABRT");
    if (previousAbort != SIG_DFL && previousAbort != SIG_IGN && previousAbort != SIG_ERR) {
        previousAbort(number);
    }
}

}  // namespace

void installFatalHandlers(FatalReaction reaction) {
    if (installed) return;
    installed = true;
    fatalReaction = reaction;
    previousFilter = SetUnhandledExceptionFilter(&onUnhandledException);
    previousAbort = std::signal(SIGABRT, &onAbort);
    if (previousAbort == SIG_ERR) previousAbort = SIG_DFL;
}

void removeFatalHandlers() {
    if (!installed) return;
    installed = false;
    // Only ours is taken out: a filter or handler set after it stays.
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previousFilter);
    if (current != &onUnhandledException) SetUnhandledExceptionFilter(current);
    const AbortHandler currentAbort = std::signal(SIGABRT, previousAbort);
    if (currentAbort != &onAbort && currentAbort != SIG_ERR) std::signal(SIGABRT, currentAbort);
}

}  // namespace quillet::platform
