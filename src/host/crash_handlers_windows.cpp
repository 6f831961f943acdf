// The unhandled-exception filter: what a host without a crash handler of its own ends with.
// The release engine catches its crashes itself, shows its box and ends normally, and the
// module's clean-up at process detach writes the loggers out then; this filter is for every
// other host. After the write-out it hands the exception to the filter that was there before,
// or lets the system end the process as it would have.
#include <cstdint>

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

struct KnownException {
    uint32_t code;
    const char* name;
};
constexpr KnownException kKnown[] = {
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0xC0000409u, "STATUS_STACK_BUFFER_OVERRUN"},
};

// The exception's name, or "exception 0x" and its code.
class Cause {
  public:
    explicit Cause(uint32_t code) {
        for (const KnownException& known : kKnown) {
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
    writeOutAllLoggersAfterCrash(Cause(code).text());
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
