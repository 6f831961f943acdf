// A throwaway plugin that crashes on request, for quillet-run's crash reports. Its script
// functions: answer(value) gives the value back, crash(how) crashes in one of four ways, and
// badText() returns a text pointer that points nowhere. QUILLET_CRASH_PLUGIN in the
// environment adds, by the words it holds:
//   chain     crash handlers of its own, installed at AGS_EngineStartup as a plugin that writes
//             out its logs would: each notes on stderr that it ran, then hands on to the
//             handler it found there
//   startup   a crash in AGS_EngineStartup
//   shutdown  a crash in AGS_EditorShutdown
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/ags_interface.h"
#include "support/crash_on_purpose.h"

#ifdef _WIN32
#define CRASH_PLUGIN_EXPORT extern "C" __declspec(dllexport)
extern "C" {
__declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(void* filter);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
}
#else
#include <unistd.h>
#define CRASH_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

const char kHeader[] =
    "#define CRASH_NULL_WRITE 1\r\n"
    "#define CRASH_ABORT 2\r\n"
    "#define CRASH_DIVIDE_BY_ZERO 3\r\n"
    "#define CRASH_STACK_OVERFLOW 4\r\n"
    "import int answer(int value);\r\n"
    "import int crash(int how);\r\n"
    "import const string badText();\r\n";

bool modeHas(const char* word) {
    const char* mode = std::getenv("QUILLET_CRASH_PLUGIN");
    return mode && std::strstr(mode, word);
}

using quillet::test_support::recurse;
using quillet::test_support::writeNowhere;
#if !defined(__aarch64__)
volatile int dividend = 7;  // 1 / x compiles to no division at all
volatile int zero = 0;
#endif

intptr_t answer(intptr_t value) {
    return value;
}

intptr_t crash(intptr_t how) {
    switch (how) {
        case 1:
            writeNowhere();
            break;
        case 2:
            std::abort();
        case 3:
#if defined(__aarch64__)
            // Integer division by zero does not trap on this processor (it gives 0): the signal
            // the division raises elsewhere.
            std::raise(SIGFPE);
            return 0;
#else
            return dividend / zero;
#endif
        case 4:
            return recurse(0);
    }
    return 0;
}

intptr_t badText() {
    if constexpr (sizeof(intptr_t) > 4) {
        return static_cast<intptr_t>(uintptr_t{0xdead} << 32);  // high enough to be a text
    } else {
        return 0x10;
    }
}

void note(const char* text) {
#ifdef _WIN32
    unsigned long written = 0;
    WriteFile(GetStdHandle(static_cast<unsigned long>(-12)), text,
              static_cast<unsigned long>(std::strlen(text)), &written, nullptr);
#else
    if (write(STDERR_FILENO, text, std::strlen(text)) < 0) return;
#endif
}

#ifdef _WIN32
using Filter = long(__stdcall*)(void*);
Filter previousFilter = nullptr;
void (*previousAbort)(int) = nullptr;

long __stdcall handOnException(void* pointers) {
    note("the plugin's handler ran\n");
    return previousFilter ? previousFilter(pointers) : 0;  // 0: EXCEPTION_CONTINUE_SEARCH
}

void handOnAbort(int signal) {
    note("the plugin's handler ran\n");
    if (previousAbort != SIG_DFL && previousAbort != SIG_IGN) previousAbort(signal);
}

void installHandlers() {
    previousFilter = reinterpret_cast<Filter>(
        SetUnhandledExceptionFilter(reinterpret_cast<void*>(&handOnException)));
    previousAbort = std::signal(SIGABRT, &handOnAbort);
}
#else
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];

void handOn(int signal, siginfo_t* info, void* context) {
    note("the plugin's handler ran\n");
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] != signal) continue;
        if (previous[i].sa_flags & SA_SIGINFO) {
            previous[i].sa_sigaction(signal, info, context);
        } else if (previous[i].sa_handler != SIG_DFL && previous[i].sa_handler != SIG_IGN) {
            previous[i].sa_handler(signal);
        }
    }
    // Nobody ended the process: end it as the system would have.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void installHandlers() {
    struct sigaction action {};
    action.sa_sigaction = &handOn;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        sigaction(kSignals[i], &action, &previous[i]);
    }
}
#endif

}  // namespace

CRASH_PLUGIN_EXPORT int AGS_PluginV2() {
    return 1;
}

CRASH_PLUGIN_EXPORT int AGS_EditorStartup(quillet::host::IAGSEditor* editor) {
    editor->RegisterScriptHeader(kHeader);
    return 0;
}

CRASH_PLUGIN_EXPORT void AGS_EditorShutdown() {
    if (modeHas("shutdown")) writeNowhere();
}

CRASH_PLUGIN_EXPORT void AGS_EngineStartup(quillet::host::IAGSEngine* engine) {
    if (modeHas("chain")) installHandlers();
    if (modeHas("startup")) writeNowhere();
    engine->RegisterScriptFunction("answer", reinterpret_cast<void*>(&answer));
    engine->RegisterScriptFunction("crash", reinterpret_cast<void*>(&crash));
    engine->RegisterScriptFunction("badText", reinterpret_cast<void*>(&badText));
}
