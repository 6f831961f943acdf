// The unhandled-exception filter: what a host without a crash handler of its own ends with.
// The release engine catches its crashes itself, shows its box and ends normally, and the
// module's clean-up at process detach writes the loggers out then; this filter is for every
// other host. After the write-out it hands the exception to the filter that was there before,
// or lets the system end the process as it would have.
#include <cstdint>

#include "host/crash_causes.h"
#include "host/crash_handlers.h"
#include "registry/crash_write_out.h"

extern "C" __declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(void* filter);

namespace quillet::host {

namespace {

struct ExceptionRecord {
    unsigned long code;
    // The rest does not matter here.
};
struct ExceptionPointers {
    ExceptionRecord* record;
    void* context;
};
using Filter = long(__stdcall*)(ExceptionPointers*);
constexpr long kContinueSearch = 0;  // EXCEPTION_CONTINUE_SEARCH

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
Filter previousFilter = nullptr;

long __stdcall onUnhandledException(ExceptionPointers* pointers) {
    const uint32_t code = pointers && pointers->record ? pointers->record->code : 0;
    writeOutAllLoggersAfterCrash(CauseName(code).text());
    return previousFilter ? previousFilter(pointers) : kContinueSearch;
}

}  // namespace

void installCrashHandlers() {
    if (installed) return;
    installed = true;
    previousFilter = reinterpret_cast<Filter>(
        SetUnhandledExceptionFilter(reinterpret_cast<void*>(&onUnhandledException)));
}

void removeCrashHandlers() {
    if (!installed) return;
    installed = false;
    // Only ours is taken out: a filter set after it stays.
    void* current = SetUnhandledExceptionFilter(reinterpret_cast<void*>(previousFilter));
    if (current != reinterpret_cast<void*>(&onUnhandledException)) {
        SetUnhandledExceptionFilter(current);
    }
}

}  // namespace quillet::host
