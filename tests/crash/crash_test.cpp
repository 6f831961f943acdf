// The game crashes with lines in every buffer of the plugin: each line reaches the file, the
// file ends with the crash marker (a switched-off logger's without it), and the crash goes on
// as it would have without the plugin (the process ends by the same signal; a handler of the
// host's still runs). Each crash happens in a child process, crash_child; the handlers it
// installs are put back at unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "crash_lines.h"
#include "platform/signals.h"
#include "plugin_host.h"
#include "support/log_lines.h"
#include "support/own_program.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <process.h>
extern "C" {
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* object,
                                                                  unsigned long milliseconds);
__declspec(dllimport) int __stdcall GetExitCodeProcess(void* process, unsigned long* code);
__declspec(dllimport) int __stdcall TerminateProcess(void* process, unsigned int code);
__declspec(dllimport) int __stdcall CloseHandle(void* object);
__declspec(dllimport) void* __stdcall SetUnhandledExceptionFilter(void* filter);
}
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace quillet::crash_test {
namespace {

using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::TempDir;
using Lines = std::vector<std::string>;

// A child ends in well under a second; the bound is for one that hangs.
constexpr int kChildSeconds = 60;

// How the child ended: by a signal (POSIX) or with an exit code (Windows, where an exception
// nobody handles becomes the exit code). `hung` when it had to be stopped.
struct Ending {
    bool hung = false;
    bool signalled = false;
    unsigned long code = 0;  // the signal, or the exit code
};

Ending runChild(const std::vector<std::string>& arguments) {
    const std::string program = QUILLET_CRASH_CHILD;
    Ending ending;
#ifdef _WIN32
    std::vector<std::string> quoted{"\"" + program + "\""};
    for (const std::string& argument : arguments) quoted.push_back("\"" + argument + "\"");
    std::vector<const char*> argv;
    for (const std::string& word : quoted) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    void* process = reinterpret_cast<void*>(_spawnv(_P_NOWAIT, program.c_str(), argv.data()));
    if (process == reinterpret_cast<void*>(-1)) {
        ADD_FAILURE() << "cannot start " << program;
        return ending;
    }
    if (WaitForSingleObject(process, kChildSeconds * 1000) != 0) {
        TerminateProcess(process, 99);
        ending.hung = true;
    }
    GetExitCodeProcess(process, &ending.code);
    CloseHandle(process);
#else
    std::vector<std::string> words = test_support::programWords(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = test_support::argumentVector(words);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return ending;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ending.hung = true;
            return ending;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ending.signalled = WIFSIGNALED(status);
    ending.code =
        static_cast<unsigned long>(ending.signalled ? WTERMSIG(status) : WEXITSTATUS(status));
#endif
    return ending;
}

std::string marker(const std::string& cause) {
    return "---- Log Stopped (crash: " + cause + ") ----";
}

// How the game's next run, opening the log with LOG_NEW_RUN, reads the way this one ended
// (LOG_RUN_...), and where it finds its lines then.
struct NextRun {
    int32_t previousRun = -1;
    std::string previousFile;
};

NextRun nextRunOf(const std::string& log) {
    constexpr int32_t kNewRun = 2;
    NextRun next;
    plugin_host::PluginHost host;
    std::string error;
    if (!host.start(plugin_host::defaultPluginPath(), error)) {
        ADD_FAILURE() << error;
        return next;
    }
    const int32_t id = host.call("createLogger", log, kNewRun).asInt();
    next.previousRun = host.call("getLoggerPreviousRunById", id).asInt();
    const char* file = host.call("getLoggerPreviousFileById", id).asText();
    next.previousFile = file ? file : "(null)";
    host.stop();
    return next;
}

constexpr int32_t kRunStopped = 1;
constexpr int32_t kRunCrashed = 2;
constexpr int32_t kRunCut = 3;

// The log's name numbered 1, where the next run finds it.
std::string numberedOne(const std::string& log) {
    return log.substr(0, log.size() - 4) + ".1.log";
}

void expectNextRunReads(const std::string& log, int32_t run) {
    const Lines before = lines(log);
    const NextRun next = nextRunOf(log);
    EXPECT_EQ(next.previousRun, run);
    EXPECT_EQ(next.previousFile, numberedOne(log));
    EXPECT_EQ(lines(numberedOne(log)), before);
}

// The whole file after the crash: the start marker, every line logged, the crash marker
// (none when `cause` is null: a switched-off logger stores no markers).
Lines everyLineAnd(const char* cause) {
    Lines expected{kStart};
    for (int i = 1; i <= kLoggedLines; ++i) expected.push_back(loggedLine(i));
    if (cause) expected.push_back(marker(cause));
    return expected;
}

struct Crash {
    const char* mode;
    unsigned long ending;  // the signal, or on Windows the exit code
    const char* cause;     // in the marker; null for none
};

#ifdef _WIN32
// abort() ends the process with exit code 3, whoever catches its SIGABRT.
const Crash kCrashes[] = {
    {"null", 0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {"abort", 3u, "SIGABRT"},
    {"switched-off", 0xC0000005u, nullptr},
};
#else
const Crash kCrashes[] = {
    {"null", SIGSEGV, "SIGSEGV"},       {"abort", SIGABRT, "SIGABRT"},
    {"overflow", SIGSEGV, "SIGSEGV"},   {"in-write", SIGSEGV, "SIGSEGV"},
    {"in-open", SIGSEGV, "SIGSEGV"},    {"unsteady", SIGSEGV, "SIGSEGV"},
    {"switched-off", SIGSEGV, nullptr},
};
#endif

#ifdef _WIN32
constexpr bool kEndsBySignal = false;
#else
constexpr bool kEndsBySignal = true;
#endif

void expectEnding(const Ending& ending, unsigned long expected, const std::string& what) {
    EXPECT_FALSE(ending.hung) << what << ": still running after " << kChildSeconds << " s";
    EXPECT_EQ(ending.signalled, kEndsBySignal) << what << " ended with " << ending.code;
    EXPECT_EQ(ending.code, expected) << what;
}

TEST(Crash, EveryLineReachesTheFileAndTheCrashGoesOn) {
    for (const Crash& crash : kCrashes) {
        SCOPED_TRACE(crash.mode);
        TempDir dir;
        const std::string log = dir.path("game.log");
        const Ending ending = runChild({crash.mode, log});
        if (crash.mode == std::string("abort") && !kEndsBySignal) {
            // The C runtime's abort() ends with an exit code, as a normal end would.
            EXPECT_FALSE(ending.hung);
            EXPECT_EQ(ending.code, crash.ending);
        } else {
            expectEnding(ending, crash.ending, crash.mode);
        }
        EXPECT_EQ(lines(log), everyLineAnd(crash.cause));
        // A switched-off logger's file ends with the last line logged.
        expectNextRunReads(log, crash.cause ? kRunCrashed : kRunCut);
    }
}

#ifdef _WIN32
// The official Windows engine runs the whole game inside a frame-based handler of its own, which
// takes the exception, shows its box and quits the normal way: the unhandled-exception filter
// never runs. The lines are handed to the system as the exception is raised, before that
// handler runs (the child checks), and the stop marker names the exception, so that the next
// run reads that the game crashed. A game that logs again after the exception went on: its
// marker is the plain one.
TEST(Crash, UnderTheEnginesOwnFrameTheLinesGoOutAtOnceAndTheMarkerNamesTheException) {
    const struct {
        const char* mode;
        Lines last;
        int32_t nextRunReads;
    } frames[] = {
        {"engine-frame", {marker("EXCEPTION_ACCESS_VIOLATION")}, kRunCrashed},
        {"engine-frame-goes-on", {"the game goes on", kStop}, kRunStopped},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.mode);
        TempDir dir;
        const std::string log = dir.path("game.log");
        const Ending ending = runChild({frame.mode, log});
        EXPECT_FALSE(ending.hung);
        EXPECT_EQ(ending.code, 0u) << "4: a line was not in the file when the frame took it";
        Lines expected = everyLineAnd(nullptr);
        expected.insert(expected.end(), frame.last.begin(), frame.last.end());
        EXPECT_EQ(lines(log), expected);
        expectNextRunReads(log, frame.nextRunReads);
    }
}
#endif

// A host whose handler ends the process normally after a crash (the Windows engine does, after
// its crash box): the clean-up at exit leaves the written-out loggers alone, so nothing comes
// twice and no other stop marker follows.
TEST(Crash, AHostThatEndsNormallyAfterTheCrashGetsEachLineOnce) {
    TempDir dir;
    const std::string log = dir.path("game.log");
    const Ending ending = runChild({"host-exits", log});
    EXPECT_FALSE(ending.hung);
    EXPECT_FALSE(ending.signalled);
    EXPECT_EQ(ending.code, 7u);
#ifdef _WIN32
    EXPECT_EQ(lines(log), everyLineAnd("EXCEPTION_ACCESS_VIOLATION"));
#else
    EXPECT_EQ(lines(log), everyLineAnd("SIGSEGV"));
#endif
}

// A kill that no handler sees (SIGKILL; on Windows End task, TerminateProcess) takes only
// the lines a write-out has not moved yet: the file buffer goes to the system at the end of
// every frame. The child logs one line a frame into a buffer of 20 lines, 122 frames, as a game
// that logs from repeatedly_execute; the write-outs came at lines 20, 40 ... 120 (the buffer's
// resize wrote the start marker out before the first line), and only lines 121 and 122 were
// still in the line buffer when it died.
TEST(Kill, TakesOnlyTheLinesNotWrittenOutByTheLastFrame) {
    TempDir dir;
    const std::string log = dir.path("game.log");
#ifdef _WIN32
    const Ending ending = runChild({"frames-kill", log, "122"});
    EXPECT_FALSE(ending.hung);
    EXPECT_EQ(ending.code, 9u);
#else
    expectEnding(runChild({"frames-kill", log, "122"}), SIGKILL, "frames-kill");
#endif
    Lines expected{kStart};
    for (int i = 1; i <= 120; ++i) expected.push_back(loggedLine(i));
    EXPECT_EQ(lines(log), expected);
}

#ifndef _WIN32

// A game that hangs while it logs, all within one frame that never ends, and is then killed:
// at a write-out the file buffer goes to the system once its oldest byte has waited more than
// a quarter second, so the file is behind by about that much and no more. The child's steady
// clock moves 5 ms a line; the write-outs come every 20 lines, 100 ms apart, the last at line
// 360 (1800 ms), and what a write-out moved before 1550 ms, lines 1 to 300, must be in the file.
// Fewer than 360 are: the lines of the last write-outs wait, with no system call for them.
TEST(Kill, AHangLosesAboutItsLastQuarterSecondAndNoMore) {
    TempDir dir;
    const std::string log = dir.path("game.log");
    expectEnding(runChild({"hang-kill", log, "370"}), SIGKILL, "hang-kill");
    const Lines file = lines(log);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.front(), kStart);
    for (std::size_t i = 1; i < file.size(); ++i) {
        ASSERT_EQ(file[i], loggedLine(static_cast<int>(i))) << "line " << i + 1;
    }
    const std::size_t kept = file.size() - 1;
    EXPECT_GE(kept, 300u);
    EXPECT_LT(kept, 360u);
}

// The signals a crash raises.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

TEST(Crash, AHandlerTheHostSetBeforeThePluginStillRuns) {
    TempDir dir;
    const std::string log = dir.path("game.log");
    const std::string note = dir.path("note.txt");
    expectEnding(runChild({"host-handler", log, note}), SIGSEGV, "host-handler");
    EXPECT_EQ(lines(log), everyLineAnd("SIGSEGV"));
    EXPECT_EQ(lines(note), Lines{"the host's handler ran"});
}

std::string signalMarker(const std::string& cause) {
    return "---- Log Stopped (signal: " + cause + ") ----";
}

Lines everyLineThen(const std::string& last) {
    Lines expected = everyLineAnd(nullptr);
    expected.push_back(last);
    return expected;
}

// Every signal the handlers catch that is no crash, from their own table: where the host left
// its default in place, every line reaches the file, then a marker naming the signal, and the
// signal ends the process as it would have. SIGPIPE and SIGXFSZ here come from outside the
// plugin's own writes.
TEST(Signal, AnEndingSignalWritesEveryLineAndEndsTheGameAsItWould) {
    int walked = 0;
    for (const platform::CaughtSignal& signal : platform::caughtSignals()) {
        if (signal.kind != platform::FatalKind::Signal) continue;
        ++walked;
        SCOPED_TRACE(signal.name);
        TempDir dir;
        const std::string log = dir.path("game.log");
        expectEnding(runChild({"signal", log, std::to_string(signal.number)}),
                     static_cast<unsigned long>(signal.number), signal.name);
        EXPECT_EQ(lines(log), everyLineThen(signalMarker(signal.name)));
        expectNextRunReads(log, kRunCrashed);
    }
    EXPECT_GE(walked, 16) << "the signals whose default ends a process, crashes aside";
}

// How a process whose `number` is at its default action and raised ends: whether the signal
// ends it, tried in a child of its own.
bool defaultEndsTheProcess(int number) {
    const pid_t child = fork();
    if (child == 0) {
        signal(number, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(number);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == number;
}

// The handlers' table holds every signal below the real-time ones whose default action ends
// the process, as the system itself shows it, but the two no handler can catch: a signal left
// out of the table would end a game without its lines. Each row names its signal as the C
// library does, and the crashes among them, they alone, are caught as crashes.
TEST(Signal, TheHandlersCatchEverySignalWhoseDefaultEndsTheProcess) {
    const platform::CaughtSignals table = platform::caughtSignals();
    // Linux's signals below the real-time ones are 1 to 31.
    for (int number = 1; number < 32; ++number) {
        if (number == SIGKILL || number == SIGSTOP) continue;
        SCOPED_TRACE("signal " + std::to_string(number));
        const platform::CaughtSignal* row = std::find_if(
            table.begin(), table.end(),
            [number](const platform::CaughtSignal& caught) { return caught.number == number; });
        const bool inTable = row != table.end();
        EXPECT_EQ(inTable, defaultEndsTheProcess(number));
        if (!inTable) continue;
        EXPECT_EQ(row->name, "SIG" + std::string(sigabbrev_np(number)));
        const bool crash = std::find(std::begin(kFatalSignals), std::end(kFatalSignals), number) !=
                           std::end(kFatalSignals);
        EXPECT_EQ(row->kind == platform::FatalKind::Crash, crash);
    }
}

// A signal the host handles or ignores is the host's: no marker, the game goes on, and its
// normal end writes every line once, with the usual stop marker.
TEST(Signal, ASignalTheHostHandlesOrIgnoresIsLeftToIt) {
    for (const char* mode : {"signal-handled", "signal-ignored"}) {
        for (int number : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(number));
            TempDir dir;
            const std::string log = dir.path("game.log");
            const Ending ending = runChild({mode, log, std::to_string(number)});
            EXPECT_FALSE(ending.hung);
            EXPECT_FALSE(ending.signalled) << ending.code;
            EXPECT_EQ(ending.code, 7u);
            EXPECT_EQ(lines(log), everyLineThen(kStop));
            expectNextRunReads(log, kRunStopped);
        }
    }
}

// What a force hands over is the system's: a kill a moment later, which no handler sees,
// keeps every line.
TEST(Signal, AForcedWriteOutlivesAKill) {
    TempDir dir;
    const std::string log = dir.path("game.log");
    expectEnding(runChild({"force-kill", log}), SIGKILL, "force-kill");
    EXPECT_EQ(lines(log), everyLineAnd(nullptr));
    expectNextRunReads(log, kRunCut);
}

// A file size limit met by the plugin's own writes is a refusal: the game goes on, and the
// file holds whole lines only, in their order, up to the limit. The limit is met inside a
// line whatever its size, in the write of the file's own buffer or of a single line.
TEST(Signal, AFileSizeLimitIsARefusalAndCutsNoLine) {
    for (const char* limit : {"20000", "20030", "60001"}) {
        SCOPED_TRACE(limit);
        TempDir dir;
        const std::string log = dir.path("game.log");
        const Ending ending = runChild({"file-size", log, limit});
        EXPECT_FALSE(ending.hung);
        EXPECT_FALSE(ending.signalled) << "ended by signal " << ending.code;
        EXPECT_EQ(ending.code, 8u) << "8: a call answered LOG_SYS_ERROR";
        const std::string bytes = test_support::readFile(log);
        EXPECT_LE(bytes.size(), std::stoul(limit));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), '\n') << "the last line is cut";
        const Lines file = lines(log);
        ASSERT_GE(file.size(), 2u);
        EXPECT_EQ(file.front(), kStart);
        for (std::size_t i = 1; i < file.size(); ++i) {
            ASSERT_EQ(file[i], loggedLine(static_cast<int>(i))) << "line " << i + 1;
        }
    }
}

// As many loggers as the process may open files: the one past that is refused, and the others
// go on working as before.
TEST(Signal, ALoggerPastTheOpenFileLimitIsRefusedAndTheGameGoesOn) {
    TempDir dir;
    const std::string log = dir.path("game.log");
    const Ending ending = runChild({"few-files", log});
    EXPECT_FALSE(ending.hung);
    EXPECT_FALSE(ending.signalled) << "ended by signal " << ending.code;
    EXPECT_EQ(ending.code, 8u) << "4: a call answered otherwise than expected";
    Lines first = everyLineThen("the game goes on");
    first.push_back(kStop);
    EXPECT_EQ(lines(log), first);
    EXPECT_EQ(lines(log + ".2"), (Lines{kStart, "the game goes on", kStop}));
}

// The script thread logs on while another thread crashes: the file holds the lines in their
// order, each whole and once, up to some line, and then the marker.
TEST(Crash, ACrashOnAnotherThreadWaitsForTheWriteOutUnderWay) {
    TempDir dir;
    const std::string log = dir.path("game.log");
    expectEnding(runChild({"other-thread", log}), SIGSEGV, "other-thread");
    const Lines file = lines(log);
    ASSERT_GE(file.size(), static_cast<std::size_t>(kLoggedLines) + 2);
    EXPECT_EQ(file.front(), kStart);
    EXPECT_EQ(file.back(), marker("SIGSEGV"));
    for (std::size_t i = 1; i + 1 < file.size(); ++i) {
        ASSERT_EQ(file[i], loggedLine(static_cast<int>(i))) << "line " << i + 1 << " of the file";
    }
}

#endif

// What a host had before the plugin: a handler for each fatal signal and an alternate stack
// (POSIX), or an unhandled-exception filter (Windows), read back as they stand now.
#ifdef _WIN32

long __stdcall hostFilter(void*) {
    return 0;
}

class HostHandlers {
  public:
    HostHandlers() : original_(SetUnhandledExceptionFilter(reinterpret_cast<void*>(&hostFilter))) {}
    ~HostHandlers() { SetUnhandledExceptionFilter(original_); }

    // Whether the host's filter is the one set now.
    bool inPlace() const {
        void* current = SetUnhandledExceptionFilter(nullptr);
        SetUnhandledExceptionFilter(current);
        return current == reinterpret_cast<void*>(&hostFilter);
    }

  private:
    void* original_;
};

#else

void hostHandler(int, siginfo_t*, void*) {}

class HostHandlers {
  public:
    HostHandlers() {
        struct sigaction host {};
        host.sa_sigaction = &hostHandler;
        host.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&host.sa_mask);
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
            sigaction(kFatalSignals[i], &host, &original_[i]);
        }
        stack_t stack{};
        stack.ss_sp = stack_.data();
        stack.ss_size = stack_.size();
        sigaltstack(&stack, &originalStack_);
    }
    ~HostHandlers() {
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
            sigaction(kFatalSignals[i], &original_[i], nullptr);
        }
        sigaltstack(&originalStack_, nullptr);
    }

    // Whether every handler and the stack are the host's.
    bool inPlace() const {
        for (int signal : kFatalSignals) {
            struct sigaction current {};
            sigaction(signal, nullptr, &current);
            if (current.sa_sigaction != &hostHandler) return false;
            // The C library may add flags of its own (SA_RESTORER).
            constexpr int kAsked = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
            if ((current.sa_flags & kAsked) != (SA_SIGINFO | SA_ONSTACK)) return false;
        }
        stack_t current{};
        sigaltstack(nullptr, &current);
        return current.ss_sp == stack_.data() && current.ss_size == stack_.size();
    }

  private:
    struct sigaction original_[std::size(kFatalSignals)];
    stack_t originalStack_{};
    std::vector<char> stack_ = std::vector<char>(64 * 1024);
};

#endif

// Loading installs nothing; the engine's start installs the plugin's; unloading puts the
// host's back, so that no handler points into an unloaded library.
TEST(CrashHandlers, ComeInAtTheEnginesStartAndGoAtUnload) {
    const HostHandlers host;
    ASSERT_TRUE(host.inPlace());
    plugin_host::PluginLibrary library;
    std::string error;
    ASSERT_TRUE(library.load(plugin_host::defaultPluginPath(), error)) << error;
    EXPECT_TRUE(host.inPlace()) << "after loading";

    auto startup =
        reinterpret_cast<void (*)(host::IAGSEngine*)>(library.symbol("AGS_EngineStartup"));
    ASSERT_NE(startup, nullptr);
    plugin_host::FakeEngine engine;
    startup(engine.agsInterface());
    EXPECT_FALSE(host.inPlace()) << "after the engine's start";

    library.unload();
    EXPECT_TRUE(host.inPlace()) << "after unloading";
}

#ifndef _WIN32
void hostTermHandler(int) {}

// A signal left at its default gets the plugin's handler at the start and its default back at
// unload; one the host handles keeps the host's handler throughout.
TEST(CrashHandlers, AnEndingSignalIsCaughtOnlyWhereItsDefaultWasInPlace) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    struct sigaction hostAction {};
    hostAction.sa_handler = &hostTermHandler;
    struct sigaction originalHup {};
    struct sigaction originalTerm {};
    sigaction(SIGHUP, &defaultAction, &originalHup);
    sigaction(SIGTERM, &hostAction, &originalTerm);
    const auto handlerOf = [](int signal) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        return (current.sa_flags & SA_SIGINFO) ? reinterpret_cast<void*>(current.sa_sigaction)
                                               : reinterpret_cast<void*>(current.sa_handler);
    };
    const auto hostTerm = reinterpret_cast<void*>(&hostTermHandler);
    const auto defaultHandler = reinterpret_cast<void*>(SIG_DFL);

    plugin_host::PluginHost host;
    std::string error;
    ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    EXPECT_NE(handlerOf(SIGHUP), defaultHandler) << "after the engine's start";
    EXPECT_EQ(handlerOf(SIGTERM), hostTerm) << "after the engine's start";
    host.library.unload();
    EXPECT_EQ(handlerOf(SIGHUP), defaultHandler) << "after unloading";
    EXPECT_EQ(handlerOf(SIGTERM), hostTerm) << "after unloading";

    sigaction(SIGHUP, &originalHup, nullptr);
    sigaction(SIGTERM, &originalTerm, nullptr);
}
#endif

}  // namespace
}  // namespace quillet::crash_test
