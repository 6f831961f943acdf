#include "crash_report.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/crash_causes.h"

#ifdef _WIN32
extern "C" {
__declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(void* filter);
__declspec(dllimport) void* __stdcall AddVectoredExceptionHandler(unsigned long first,
                                                                  void* handler);
__declspec(dllimport) int __stdcall SetThreadStackGuarantee(unsigned long* bytes);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) int __stdcall TerminateProcess(void* process, unsigned int code);
__declspec(dllimport) void* __stdcall GetCurrentProcess();
}
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace quillet::run {

namespace {

// Outside every phase quillet-run runs its own code.
constexpr const char* kOutside = "quillet-run -> ";
std::atomic<const char*> currentContext{kOutside};
static_assert(std::atomic<const char*>::is_always_lock_free, "read by the crash handlers");

// The report's line, composed in place: a crash handler may not allocate or take a lock.
class Line {
  public:
    void add(const char* text) {
        while (*text && size_ < sizeof text_) text_[size_++] = *text++;
    }
    void addHex(uint32_t value) {
        char digits[] = "0x00000000";
        for (int i = 9; i >= 2; --i, value >>= 4) digits[i] = "0123456789abcdef"[value & 15];
        add(digits);
    }
    void addNumber(unsigned value) {
        char digits[12];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0 && size_ < sizeof text_) text_[size_++] = digits[--count];
    }
    const char* data() const { return text_; }
    std::size_t size() const { return size_; }

  private:
    char text_[256];
    std::size_t size_ = 0;
};

// A signal or an exception, with the name the report gives it.
using Cause = platform::CrashCause;

#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";  // as the text-mode stdout writes it
#else
constexpr const char* kLineEnd = "\n";
#endif

// "CONTEXT crashed (NAME)": a cause not among `known` is named `unknown` and its code, in hex
// or in decimal.
template <std::size_t count>
Line report(const Cause (&known)[count], uint32_t code, const char* unknown, bool hex) {
    Line line;
    line.add(currentContext.load(std::memory_order_relaxed));
    line.add("crashed (");
    const char* name = nullptr;
    for (const Cause& cause : known) {
        if (cause.code == code) name = cause.name;
    }
    if (name) {
        line.add(name);
    } else {
        line.add(unknown);
        if (hex) {
            line.addHex(code);
        } else {
            line.addNumber(code);
        }
    }
    line.add(")");
    line.add(kLineEnd);
    return line;
}

#ifdef _WIN32

struct ExceptionRecord {
    unsigned long code;
    // The rest does not matter here.
};
struct ExceptionPointers {
    ExceptionRecord* record;
    void* context;
};

constexpr uint32_t kStackOverflow = platform::kStackOverflowException;
constexpr const auto& kExceptions = platform::kWindowsExceptions;

std::atomic<bool> reporting{false};

// Ends the process as the Windows engine does after a crash: normally, so that the plugin sees
// its DLL_PROCESS_DETACH; at once when there is no stack left for that, or should it crash
// again.
[[noreturn]] void finish(const Line& line, bool atOnce) {
    if (reporting.exchange(true)) TerminateProcess(GetCurrentProcess(), kExitCrashed);
    constexpr unsigned long kStandardOutput = static_cast<unsigned long>(-11);
    unsigned long written = 0;
    WriteFile(GetStdHandle(kStandardOutput), line.data(), static_cast<unsigned long>(line.size()),
              &written, nullptr);
    if (atOnce) TerminateProcess(GetCurrentProcess(), kExitCrashed);
    ExitProcess(kExitCrashed);
    for (;;) {
    }
}

[[noreturn]] void reportException(uint32_t code) {
    finish(report(kExceptions, code, "exception ", true), code == kStackOverflow);
}

long __stdcall onUnhandledException(ExceptionPointers* pointers) {
    reportException(pointers && pointers->record ? pointers->record->code : 0);
}

using Filter = long(__stdcall*)(ExceptionPointers*);

// Once the stack is used up, the search for a handler that ends in the unhandled-exception
// filter may find no room to run (64-bit Wine then ends the process with code 0). So a stack
// overflow goes to the filter from here, first, on what stack is left: to the plugin's, should
// it have set one that hands on to ours, else to ours. Every other exception goes its way.
long __stdcall onAnyException(ExceptionPointers* pointers) {
    if (!pointers || !pointers->record || pointers->record->code != kStackOverflow) return 0;
    const auto filter = reinterpret_cast<Filter>(SetUnhandledExceptionFilter(nullptr));
    SetUnhandledExceptionFilter(reinterpret_cast<void*>(filter));
    if (filter) filter(pointers);
    reportException(kStackOverflow);  // the plugin's filter did not hand on
}

constexpr Cause kAbort[] = {{SIGABRT, "SIGABRT"}};

void onAbort(int) {
    finish(report(kAbort, SIGABRT, "signal ", false), false);
}

#else

constexpr Cause kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
    {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},
};

// Only async-signal-safe calls: write and _exit.
void onFatalSignal(int signal, siginfo_t*, void*) {
    const Line line = report(kFatalSignals, static_cast<uint32_t>(signal), "signal ", false);
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    _exit(kExitCrashed);
}

// Room for the handler when the plugin has used up its stack.
alignas(16) char alternateStack[64 * 1024];

#endif

}  // namespace

void installCrashHandlers() {
#ifdef _WIN32
    // Room for the filter when the plugin has used up its stack.
    unsigned long guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    SetUnhandledExceptionFilter(reinterpret_cast<void*>(&onUnhandledException));
    AddVectoredExceptionHandler(0, reinterpret_cast<void*>(&onAnyException));
    std::signal(SIGABRT, &onAbort);
#else
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const Cause& fatal : kFatalSignals) {
        sigaction(static_cast<int>(fatal.code), &action, nullptr);
    }
#endif
}

CrashContext::CrashContext(std::ostream& shown, const char* context) {
    shown.flush();
    previous_ = currentContext.exchange(context);
}

CrashContext::~CrashContext() {
    currentContext.store(previous_);
}

}  // namespace quillet::run
