// The unhandled-exception filter: what a host without a crash handler of its own ends with.
// The release engine catches its crashes itself, shows its box and ends normally, and the
// module's clean-up at process detach writes the loggers out then; this filter is for every
// other host. After the reaction (the plugin's write-out) it hands the exception to the filter
// that was there before,
// or lets the system end the process as it would have.
#include <windows.h>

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

bool installed = false;
CrashReaction crashReaction = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
    const uint32_t code =
        pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    crashReaction(CauseName(code).text());
    return previousFilter ? previousFilter(pointers) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void catchCrashes(CrashReaction reaction) {
    if (installed) return;
    installed = true;
    crashReaction = reaction;
    previousFilter = SetUnhandledExceptionFilter(&onUnhandledException);
}

void stopCatchingCrashes() {
    if (!installed) return;
    installed = false;
    // Only ours is taken out: a filter set after it stays.
    LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previousFilter);
    if (current != &onUnhandledException) SetUnhandledExceptionFilter(current);
}

}  // namespace quillet::platform
