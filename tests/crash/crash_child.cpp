// Run by crash_test: loads the plugin as the engine does, logs kLoggedLines lines to the file
// given (a buffer of 20 lines, no LOG_OPT_FLUSH: most of them are still in the plugin's
// buffers), then crashes the way the first argument says:
//   null          writes through a null pointer in the host's own code
//   abort         calls abort() (not on Windows, where it is no exception)
//   overflow      recurses until the stack is used up
//   host-handler  null, with a handler of the host's set before the plugin starts: it notes in
//                 the file named by the third argument that it ran, then lets the signal end
//                 the process
//   host-exits    null, with a handler (Windows: an unhandled-exception filter) of the host's
//                 that ends the process normally, with exit code 7, as the Windows engine
//                 ends after its crash box: the module's clean-up at exit then runs
//   engine-frame  (Windows) null inside a frame-based handler of the host's that takes every
//                 exception, as the official Windows engine runs the whole game inside its own;
//                 then checks that every line is in the file already (exit code 4 if not) and
//                 quits the normal way: the plugin's shutdown, then exit code 0
//   engine-frame-goes-on  the same, but the game logs one more line after the exception
//                 ("the game goes on") before it quits
//   other-thread  a second thread writes through a null pointer while this one goes on logging
//   in-write      the plugin's first write to a log file crashes, inside its write path
//   in-open       opening a second log file crashes, inside a change of the registry
//   unsteady      null, after which every other write to a log file is interrupted by a
//                 signal before it takes anything (EINTR) and the others take only their first
//                 half: the write-out has to hand its bytes over a part at a time
//   switched-off  null, with the logger switched off after its lines
//   signal        raises the signal whose number is the third argument, its default action in
//                 place before the plugin starts
//   signal-handled  the same, with a handler of the host's for it that only notes it: the
//                 game goes on and ends normally, with exit code 7
//   signal-ignored  the same, with the signal ignored: exit code 7 too
//   force-kill    forces a write (forceLoggerBufferWriteToDisk), then kills itself (SIGKILL)
//   frames-kill   logs the number of lines the third argument gives, one a frame (the engine's
//                 end-of-frame event after each), then kills itself: SIGKILL, or on Windows
//                 TerminateProcess with exit code 9, as End task ends a hung game
//   hang-kill     logs the number of lines the third argument gives within one frame that
//                 never ends, the steady clock moving 5 ms on before each (the program's own
//                 clock_gettime answers for CLOCK_MONOTONIC_COARSE, from 0 when the plugin
//                 starts), then kills itself (SIGKILL; not on Windows)
//   file-size     with a file size limit (RLIMIT_FSIZE) of the third argument's bytes, logs
//                 until a call answers LOG_SYS_ERROR and then ends normally, with exit code 8;
//                 exit code 4 if no call was refused
//   few-files     with room for 40 open files (RLIMIT_NOFILE), creates loggers until one is
//                 refused with LOG_SYS_ERROR, then logs to all, deletes them all and creates
//                 one more: exit code 8 when each call answered as it should, 4 otherwise
// Before the plugin starts, the fatal signals get their default actions (sanitizers have
// handlers of their own), and no core file is written. Exit codes: 2 a bad command line, 3 the
// plugin did not start, 4 a call answered otherwise than expected, 5 it did not crash.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "plugin_host.h"

#ifdef _WIN32
// MinGW-w64's frame-based handler for x64 code (__try1, __except1).
#include <excpt.h>
extern "C" {
__declspec(dllimport) unsigned int __stdcall SetErrorMode(unsigned int mode);
__declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(void* filter);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) void __stdcall RtlUnwind(void* targetFrame, void* targetIp, void* record,
                                               void* returnValue);
__declspec(dllimport) void* __stdcall GetCurrentProcess();
__declspec(dllimport) int __stdcall TerminateProcess(void* process, unsigned int code);
}
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#endif

#include "crash_lines.h"
#include "support/crash_on_purpose.h"

namespace {

using quillet::plugin_host::PluginHost;

using quillet::test_support::recurse;
using quillet::test_support::writeNowhere;

enum ExitCode {
    kUsage = 2,
    kNoPlugin = 3,
    kWrongAnswer = 4,
    kNoCrash = 5,
    kHostExited = 7,
    kRefused = 8
};

// What the interposed calls below crash on, once.
std::atomic<bool> crashOnWrite{false};
std::atomic<bool> crashOnOpen{false};
// What the interposed write makes of the writes to log files from the crash on.
std::atomic<bool> unsteadyWrites{false};
std::atomic<unsigned> unsteadyCount{0};
// What the interposed clock_gettime answers for the steady clock, in milliseconds, when set.
std::atomic<bool> steadyClockSet{false};
std::atomic<uint64_t> steadyMilliseconds{0};

#ifdef _WIN32
long __stdcall exitFromFilter(void*) {
    ExitProcess(kHostExited);
    return 0;
}

#if defined(__x86_64__)
}  // namespace

// The filter of the frame: every exception is taken (EXCEPTION_EXECUTE_HANDLER), and the
// system unwinds to the end of the guarded code.
extern "C" long takeEveryException(void*, void*) {
    return 1;
}

namespace {

// Calls `guarded` inside a frame-based handler that takes every exception, as the official
// Windows engine runs the game; false when the handler took one.
__attribute__((noinline)) bool callInsideFrame(void (*volatile guarded)()) {
    volatile bool finished = false;
    // clang-format off
    __try1(takeEveryException)
        guarded();
        finished = true;
    __except1
        // clang-format on
        return finished;
}
#else
// The same on 32-bit Windows: a registration record linked at fs:0, whose handler unwinds the
// frames above it and resumes after the guarded call, as a compiler's __except does.
struct Registration {
    Registration* previous;
    void* handler;
};
struct GuardFrame {
    Registration registration;  // first: the system hands the handler this address
    void* resume[5];            // for __builtin_setjmp
};
struct ExceptionRecordStart {
    unsigned long code;
    unsigned long flags;
};
constexpr unsigned long kUnwinding = 0x2 | 0x4;  // EXCEPTION_UNWINDING, EXCEPTION_EXIT_UNWIND

extern "C" int __cdecl takeAndResume(ExceptionRecordStart* record, void* frame, void*, void*) {
    if (record->flags & kUnwinding) return 1;  // ExceptionContinueSearch
    RtlUnwind(frame, nullptr, record, nullptr);
    __builtin_longjmp(static_cast<GuardFrame*>(frame)->resume, 1);
}

__attribute__((noinline)) bool callInsideFrame(void (*volatile guarded)()) {
    GuardFrame frame{};
    frame.registration.handler = reinterpret_cast<void*>(&takeAndResume);
    asm volatile("movl %%fs:0, %0" : "=r"(frame.registration.previous));
    asm volatile("movl %0, %%fs:0" : : "r"(&frame.registration) : "memory");
    volatile bool finished = false;
    if (__builtin_setjmp(frame.resume) == 0) {
        guarded();
        finished = true;
    }
    asm volatile("movl %0, %%fs:0" : : "r"(frame.registration.previous) : "memory");
    return finished;
}
#endif

// The lines the file holds now.
int linesIn(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    int count = 0;
    for (int c; (c = std::fgetc(file)) != EOF;) count += c == '\n';
    std::fclose(file);
    return count;
}
#else
const char* noteFile = nullptr;

void noteAndHandOn(int signal, siginfo_t*, void*) {
    const int note = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, noteFile, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    const char text[] = "the host's handler ran\n";
    if (note >= 0 && syscall(SYS_write, note, text, sizeof text - 1) > 0) close(note);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void exitNormally(int) {
    std::exit(kHostExited);
}

volatile sig_atomic_t noted = 0;
void noteOnly(int) {
    noted = 1;
}

// The signal of the "signal" modes, as the host leaves it before the plugin starts.
void setSignalDisposition(const std::string& mode, int signal) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = mode == "signal-handled"   ? &noteOnly
                        : mode == "signal-ignored" ? SIG_IGN
                                                   : SIG_DFL;
    sigaction(signal, &action, nullptr);
}

void setHandlers(const std::string& mode) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (mode == "host-handler") {
        action.sa_sigaction = &noteAndHandOn;
        action.sa_flags = SA_SIGINFO;
    } else if (mode == "host-exits") {
        action.sa_handler = &exitNormally;
    } else {
        action.sa_handler = SIG_DFL;
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(signal, &action, nullptr);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}
#endif

}  // namespace

#ifndef _WIN32
// The plugin's calls of write and open come here (the program exports them) and go on to the
// system, but for the one the mode crashes on.
#define EXPORTED extern "C" __attribute__((visibility("default")))
EXPORTED ssize_t write(int file, const void* bytes, size_t length) {
    if (file > 2 && crashOnWrite.exchange(false)) writeNowhere();
    if (file > 2 && unsteadyWrites) {
        if (unsteadyCount++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        length -= length / 2;
    }
    return syscall(SYS_write, file, bytes, length);
}

EXPORTED int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    if (std::strstr(path, "second") && crashOnOpen.exchange(false)) writeNowhere();
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
// What 32-bit code opens files with, when files may be larger than 2 GiB.
EXPORTED int open64(const char* path, int flags, ...) noexcept __attribute__((alias("open")));

// The plugin's steady clock (CLOCK_MONOTONIC_COARSE) comes here too, and reads what the mode
// sets; every other clock goes on to the system.
EXPORTED int clock_gettime(clockid_t clock, struct timespec* reading) noexcept {
    if (clock == CLOCK_MONOTONIC_COARSE && steadyClockSet) {
        const uint64_t milliseconds = steadyMilliseconds;
        reading->tv_sec = static_cast<time_t>(milliseconds / 1000);
        reading->tv_nsec = static_cast<long>(milliseconds % 1000 * 1'000'000);
        return 0;
    }
    return static_cast<int>(syscall(SYS_clock_gettime, clock, reading));
}
#endif

// Ends the process at once, as a kill from outside does: no handler runs, no clean-up.
[[noreturn]] void killOutright() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 9);
#else
    raise(SIGKILL);
#endif
    std::abort();
}

int main(int argc, char** argv) {
    if (argc < 3) return kUsage;
    const std::string mode = argv[1];
    const std::string log = argv[2];
#ifdef _WIN32
    // No box for an exception nobody handles: the process just ends by it. (Wine takes no
    // notice of the mode, but the prefix cmake/wine-run keeps names no debugger to start.)
    constexpr unsigned int kNoFaultBox = 0x0002 | 0x0001;
    SetErrorMode(kNoFaultBox);
    if (mode == "host-exits") SetUnhandledExceptionFilter(reinterpret_cast<void*>(&exitFromFilter));
#else
    if (mode == "host-handler") {
        if (argc < 4) return kUsage;
        noteFile = argv[3];
    }
    setHandlers(mode);
    const bool signalMode = mode.rfind("signal", 0) == 0;
    const int signalNumber = signalMode && argc >= 4 ? std::atoi(argv[3]) : 0;
    if (signalMode) {
        if (signalNumber <= 0) return kUsage;
        setSignalDisposition(mode, signalNumber);
    }
#endif

    // Never deleted: the process ends by its crash.
    auto* host = new PluginHost;
    std::string error;
    if (!host->start(quillet::plugin_host::defaultPluginPath(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kNoPlugin;
    }
    auto call = [host](const char* name, const auto&... args) {
        return host->call(name, args...).asInt();
    };
    const bool framesGoBy = mode == "frames-kill";
    const bool hangs = mode == "hang-kill";
    int logged = quillet::crash_test::kLoggedLines;
    if (framesGoBy || hangs) {
        if (argc < 4) return kUsage;
        logged = std::atoi(argv[3]);
    }
#ifndef _WIN32
    steadyClockSet = hangs;
#endif
    if (call("createLogger", log, 0) != 1 || call("setLoggerBufferSize", 20) != 0) {
        return kWrongAnswer;
    }
    for (int i = 1; i <= logged; ++i) {
        if (hangs) steadyMilliseconds += 5;
        if (call("log", 1, "%s", quillet::crash_test::loggedLine(i).c_str()) != 0)
            return kWrongAnswer;
        if (framesGoBy) host->drawFrames(1);
    }
    if (framesGoBy || hangs) killOutright();

    if (mode == "null" || mode == "host-handler" || mode == "host-exits") writeNowhere();
#ifndef _WIN32
    if (signalMode) {
        raise(signalNumber);
        if (mode == "signal") return kNoCrash;
        if (mode == "signal-handled" && !noted) return kWrongAnswer;
        std::exit(kHostExited);  // the module's clean-up at exit writes the lines
    }
    if (mode == "force-kill") {
        if (call("forceLoggerBufferWriteToDisk") != 0) return kWrongAnswer;
        raise(SIGKILL);
    }
    if (mode == "few-files") {
        const rlimit few{40, 40};
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) return kUsage;
        int created = 1;
        for (;; ++created) {
            const int answer = call("createLogger", log + "." + std::to_string(created), 0);
            if (answer == -2) break;  // LOG_SYS_ERROR
            if (answer != created + 1 || created > 100) return kWrongAnswer;
        }
        if (call("logAll", 1, "%s", "the game goes on") != 0) return kWrongAnswer;
        if (call("deleteLoggerAll") != 0) return kWrongAnswer;
        // No id was used up by the refusal, and the files closed make room again.
        if (call("createLogger", log + ".again", 0) != created + 1) return kWrongAnswer;
        std::exit(kRefused);
    }
    if (mode == "file-size") {
        if (argc < 4) return kUsage;
        const rlimit limit{static_cast<rlim_t>(std::atoll(argv[3])),
                           static_cast<rlim_t>(std::atoll(argv[3]))};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kUsage;
        for (int i = quillet::crash_test::kLoggedLines + 1; i < 2000; ++i) {
            const int answer = call("log", 1, "%s", quillet::crash_test::loggedLine(i).c_str());
            if (answer == -2) std::exit(kRefused);  // LOG_SYS_ERROR
            if (answer != 0) return kWrongAnswer;
        }
        return kWrongAnswer;
    }
    if (mode == "unsteady") {
        unsteadyWrites = true;
        writeNowhere();
    }
#endif
#ifdef _WIN32
    if (mode == "engine-frame" || mode == "engine-frame-goes-on") {
        if (callInsideFrame(&writeNowhere)) return kNoCrash;
        // The vectored handler handed every line to the system before the frame took it: the
        // start marker and the lines logged.
        if (linesIn(log) != quillet::crash_test::kLoggedLines + 1) return kWrongAnswer;
        if (mode == "engine-frame-goes-on" && call("log", 1, "%s", "the game goes on") != 0) {
            return kWrongAnswer;
        }
        host->stop();
        return 0;
    }
#endif
    if (mode == "switched-off") {
        if (call("setLoggerStatus", 0) != 0) return kWrongAnswer;
        writeNowhere();
    }
    if (mode == "abort") std::abort();
    if (mode == "overflow") return recurse(0);
    if (mode == "in-write") {
        crashOnWrite = true;
        call("setLoggerOptions", 8);  // LOG_OPT_FLUSH: the write-out hands its bytes over
        call("forceLoggerBufferWriteToDisk");
    }
    if (mode == "in-open") {
        crashOnOpen = true;
        call("createLogger", log + ".second", 0);
    }
    if (mode == "other-thread") {
        std::thread crashing([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            writeNowhere();
        });
        for (int i = quillet::crash_test::kLoggedLines + 1;; ++i) {
            call("log", 1, "%s", quillet::crash_test::loggedLine(i).c_str());
        }
    }
    return kNoCrash;
}
