// The unhandled-exception filter: what a host without a crash handler of its own ends with.
// After the reaction (the plugin's final write) it chains to the filter that was there before,
// or lets the system end the process as it would have.
//
// The official Windows engine runs the whole game inside a frame-based handler of its own, which
// takes every exception, shows its box and then quits the normal way: the filter never hears
// of it. A vectored handler, first in line, sees each exception before any frame does: for the
// codes that mean a crash it runs the reaction (Raised: the loggers' lines go to the system at
// once, and the exception is remembered for their stop markers), and always lets the search go
// on, so that the engine's frame, or this filter, takes the exception as it would have.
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
void* vectoredHandler = nullptr;
// Whether the vectored handler is reacting already: an exception inside its own reaction (memory
// the game has wrecked) is left to the search.
LONG reacting = 0;

uint32_t codeOf(const EXCEPTION_POINTERS* pointers) {
    return pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
}

// The codes that mean the game has crashed, which no program raises to be handled as a rule.
bool isCrash(uint32_t code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_FLT_DENORMAL_OPERAND:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INEXACT_RESULT:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_OVERFLOW:
        case EXCEPTION_FLT_STACK_CHECK:
        case EXCEPTION_FLT_UNDERFLOW:
        case 0xC00002B4u:  // STATUS_FLOAT_MULTIPLE_FAULTS
        case 0xC00002B5u:  // STATUS_FLOAT_MULTIPLE_TRAPS
            return true;
        default:
            return false;
    }
}

LONG WINAPI onRaisedException(EXCEPTION_POINTERS* pointers) {
    const uint32_t code = codeOf(pointers);
    if (isCrash(code) && InterlockedExchange(&reacting, 1) == 0) {
        fatalReaction(FatalKind::Crash, CauseName(code).text(), FatalMoment::Raised);
        InterlockedExchange(&reacting, 0);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
    fatalReaction(FatalKind::Crash, CauseName(codeOf(pointers)).text(), FatalMoment::Ending);
    return previousFilter ? previousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

// The C runtime has put the default back before calling this, as it does for every signal.
void onAbort(int number) {
    fatalReaction(FatalKind::Crash, "SIGABRT", FatalMoment::Ending);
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
    vectoredHandler = AddVectoredExceptionHandler(1, &onRaisedException);
    previousAbort = std::signal(SIGABRT, &onAbort);
    if (previousAbort == SIG_ERR) previousAbort = SIG_DFL;
}

void removeFatalHandlers() {
    if (!installed) return;
    installed = false;
    if (vectoredHandler) RemoveVectoredExceptionHandler(vectoredHandler);
    vectoredHandler = nullptr;
    // Only ours is taken out: a filter or handler set after it stays.
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previousFilter);
    if (current != &onUnhandledException) SetUnhandledExceptionFilter(current);
    const AbortHandler currentAbort = std::signal(SIGABRT, previousAbort);
    if (currentAbort != &onAbort && currentAbort != SIG_ERR) std::signal(SIGABRT, currentAbort);
}

}  // namespace quillet::platform
