// quillet-run with a plugin that crashes: every call before the crash is on stdout with its
// result, the last line is the call that crashed (or what quillet-run was doing) and what ended
// it, and the exit code says so. Once with quillet-run's handlers called by the system, once
// handed on to by the plugin's own handlers, installed at its start.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;

constexpr int kCrashed = 4;

#ifdef _WIN32
constexpr const char* kBadAccess = "EXCEPTION_ACCESS_VIOLATION";
constexpr const char* kAbort = "SIGABRT";
constexpr const char* kDivideByZero = "EXCEPTION_INT_DIVIDE_BY_ZERO";
constexpr const char* kStackOverflow = "EXCEPTION_STACK_OVERFLOW";
#else
constexpr const char* kBadAccess = "SIGSEGV";
constexpr const char* kAbort = "SIGABRT";
constexpr const char* kDivideByZero = "SIGFPE";
constexpr const char* kStackOverflow = "SIGSEGV";
#endif

struct Crash {
    const char* mode;    // QUILLET_CRASH_PLUGIN
    const char* script;  // after answer(1);
    std::string lastLine;
};

const std::vector<Crash> kCrashes = {
    {"", "crash(CRASH_NULL_WRITE);",
     std::string("crash(CRASH_NULL_WRITE=1) -> crashed (") + kBadAccess + ")"},
    {"", "crash(CRASH_ABORT);", std::string("crash(CRASH_ABORT=2) -> crashed (") + kAbort + ")"},
    {"", "crash(CRASH_DIVIDE_BY_ZERO);",
     std::string("crash(CRASH_DIVIDE_BY_ZERO=3) -> crashed (") + kDivideByZero + ")"},
    {"", "crash(CRASH_STACK_OVERFLOW);",
     std::string("crash(CRASH_STACK_OVERFLOW=4) -> crashed (") + kStackOverflow + ")"},
    // The result is read as the engine reads a text, in quillet-run, still within the call.
    {"", "String text = badText();",
     std::string("String text = badText() -> crashed (") + kBadAccess + ")"},
    {"shutdown", "answer(2);", std::string("unloading the plugin -> crashed (") + kBadAccess + ")"},
};

Outcome runCrashing(const Crash& crash, const std::string& mode) {
    const std::string script = testFile("calls");
    writeFile(script, std::string("answer(1);\n") + crash.script + "\nanswer(3);\n");
    const ScopedEnvironment environment("QUILLET_CRASH_PLUGIN", crash.mode + (" " + mode));
    return runTool("--plugin " + shellWord(QUILLET_CRASH_PLUGIN_PATH) + " " + script);
}

void expectCrashReport(const Crash& crash, const Outcome& outcome) {
    const std::vector<std::string> lines = linesOf(outcome.out);
    EXPECT_EQ(outcome.status, kCrashed) << crash.script << "\n" << outcome.out << outcome.err;
    ASSERT_GE(lines.size(), 2u) << crash.script << "\n" << outcome.out;
    EXPECT_EQ(lines.front(), "answer(1) -> 1");
    EXPECT_EQ(lines.back(), crash.lastLine) << outcome.out;
}

// Who calls quillet-run's handler: the system, or the plugin's own handler handing the crash on
// (it says so on stderr first).
const struct {
    const char* mode;  // added to QUILLET_CRASH_PLUGIN
    const char* err;
} kHandlers[] = {
    {"", ""},
    {"chain", "the plugin's handler ran\n"},
};

TEST(QuilletRunCrash, EndsWithTheCallThatCrashed) {
    for (const auto& handler : kHandlers) {
        SCOPED_TRACE(std::string("handler mode \"") + handler.mode + "\"");
        for (const Crash& crash : kCrashes) {
            const Outcome outcome = runCrashing(crash, handler.mode);
            expectCrashReport(crash, outcome);
            EXPECT_EQ(outcome.err, handler.err) << crash.script;
        }
    }
}

TEST(QuilletRunCrash, ReportsACrashAsThePluginStarts) {
    for (const char* mode : {"startup", "chain startup"}) {
        const Outcome outcome = runCrashing({mode, "", ""}, "");
        EXPECT_EQ(outcome.status, kCrashed) << mode;
        EXPECT_EQ(asWritten(outcome.out),
                  std::string("starting the plugin -> crashed (") + kBadAccess + ")\n")
            << mode;
    }
}

#ifndef _WIN32
// The README shows a crash a reader can make: this plugin, on tests/quillet-run/crash.calls,
// run from the clone. What it shows after the command must be what quillet-run prints.
TEST(QuilletRunCrash, TheReadmesCrashIsWhatItShows) {
    const std::string command =
        "$ build/dev/bin/quillet-run --plugin build/dev/tests/quillet-run/"
        "libquillet_crash_plugin.so tests/quillet-run/crash.calls";
    std::vector<std::string> shown;
    std::string status;
    {
        std::istringstream readme(readFile(QUILLET_SOURCE_DIR "/README.md"));
        std::string line;
        while (std::getline(readme, line) && line != command) {
        }
        ASSERT_EQ(line, command) << "the README shows no such run";
        while (std::getline(readme, line) && line.rfind("$ ", 0) != 0) shown.push_back(line);
        ASSERT_EQ(line, "$ echo $?");
        std::getline(readme, status);
    }
    const Outcome outcome = runTool("--plugin " + shellWord(QUILLET_CRASH_PLUGIN_PATH) + " " +
                                    shellWord(QUILLET_SOURCE_DIR "/tests/quillet-run/crash.calls"));
    EXPECT_EQ(linesOf(outcome.out), shown);
    EXPECT_EQ(std::to_string(outcome.status), status);
}

// The README shows that plugin crashing a game beside Quillet, and the game's next run: each
// run prints what the README shows after its command, and the last run's file holds what it
// shows of it.
TEST(QuilletRunCrash, TheReadmesRunAfterACrashIsWhatItShows) {
    const std::string start =
        "$ build/dev/bin/quillet-run --with-plugin build/dev/tests/"
        "quillet-run/libquillet_crash_plugin.so --save-dir build/saves ";
    const std::vector<std::string> scripts = {"tests/quillet-run/crash-logged.calls",
                                              "tests/quillet-run/after-crash.calls"};
    const std::string cat = "$ cat build/saves/game.1.log";
    std::vector<std::vector<std::string>> shown(3);
    {
        std::istringstream readme(readFile(QUILLET_SOURCE_DIR "/README.md"));
        std::string line;
        while (std::getline(readme, line) && line != start + scripts[0]) {
        }
        ASSERT_EQ(line, start + scripts[0]) << "the README shows no such run";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            while (std::getline(readme, line) && line.rfind("$ ", 0) != 0 && line != "```") {
                shown[i].push_back(line);
            }
            if (i + 1 < scripts.size()) {
                ASSERT_EQ(line, start + scripts[i + 1]);
            } else if (i + 1 == scripts.size()) {
                ASSERT_EQ(line, cat);
            }
        }
    }
    const std::string folder = testFolder("game");
    const int statuses[] = {kCrashed, 0};
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(scripts[i]);
        const Outcome outcome =
            runTool(builtPlugin() + "--with-plugin " + shellWord(QUILLET_CRASH_PLUGIN_PATH) +
                        " --save-dir build/saves " + shellWord(QUILLET_SOURCE_DIR "/" + scripts[i]),
                    folder);
        EXPECT_EQ(outcome.status, statuses[i]) << outcome.err;
        EXPECT_EQ(linesOf(outcome.out), shown[i]);
    }
    EXPECT_EQ(linesOf(readFile(folder + "/build/saves/game.1.log")), shown[2]);
}
#endif

}  // namespace
}  // namespace quillet::run
