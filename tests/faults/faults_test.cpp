// What the system can do to a running plugin: a full disk, paths that cannot be opened, a log
// file deleted or replaced under an open logger, the library unloaded or the process ended
// with loggers in every state, and threads coming and going. Everything goes through the
// loaded library and the functions it registers, exactly as the engine calls them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_plugin.h"
#include "logger/log_constants.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using test_support::kFullDisk;
using test_support::kLongPrefix;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::readFile;
using test_support::TempDir;
using Lines = std::vector<std::string>;
using faults::Plugin;

// The file's lines with the long prefix shown as "<prefix>", so that a failure stays readable.
Lines shortLines(const std::string& file) {
    Lines result = lines(file);
    for (std::string& line : result) {
        if (line.compare(0, kLongPrefix.size(), kLongPrefix) == 0) {
            line.replace(0, kLongPrefix.size(), "<prefix>");
        }
    }
    return result;
}

class Faults : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir.path(name); }

    TempDir dir;
};

// Every call on a full disk answers as documented, the buffer never overflows, and once the
// logger is moved to a good file nothing reaches it twice or out of order. Closing the full
// file gives up the lines it refused, which the move answers with LOG_SYS_ERROR: the good file
// is open all the same and starts afresh.
TEST_F(Faults, FullDiskReportsEachFailureAndNeverWritesALineTwiceOrOutOfOrder) {
    Plugin plugin;
    ASSERT_TRUE(plugin.started());
    const std::string first = path("first.log");
    const std::string second = path("second.log");
    ASSERT_EQ(plugin.call("createLogger", first, LOG_OVERWRITE), 1);
    ASSERT_EQ(plugin.call("setLoggerPrefix", kLongPrefix), LOG_OK);
    ASSERT_EQ(plugin.call("setLoggerOptions", LOG_OPT_PREFIX), LOG_OK);
    ASSERT_EQ(plugin.call("changeLoggerLogFile", kFullDisk, LOG_OVERWRITE), LOG_OK);

    // The buffer holds 4 lines and starts with the start marker.
    const struct {
        const char* call;
        const char* message;  // for log
        int32_t result;
        int32_t linesUsed;
    } steps[] = {
        {"log", "m1", LOG_OK, 2},
        {"log", "m2", LOG_OK, 3},
        // Fills the buffer: the write-out fails at m1, which stays with all after it.
        {"log", "m3", LOG_SYS_ERROR, 3},
        {"log", "m4", LOG_SYS_ERROR, 4},
        // The buffer is full and cannot be written: this one is dropped.
        {"log", "dropped", LOG_SYS_ERROR, 4},
        {"forceLoggerBufferWriteToDisk", nullptr, LOG_SYS_ERROR, 4},
        {"setLoggerBufferSize", nullptr, LOG_SYS_ERROR, 4},
        {"forceLoggerBufferWriteToDiskAll", nullptr, LOG_SYS_ERROR, 4},
    };
    for (const auto& step : steps) {
        const std::string what = std::string(step.call) + (step.message ? step.message : "");
        int32_t result = 0;
        if (step.message) {
            result = plugin.call(step.call, LOG_LEVEL_INFO, step.message);
        } else if (std::string(step.call) == "setLoggerBufferSize") {
            result = plugin.call(step.call, 10);
        } else {
            result = plugin.call(step.call);
        }
        EXPECT_EQ(result, step.result) << what;
        EXPECT_EQ(plugin.call("getLoggerBufferLinesUsed"), step.linesUsed) << what;
        EXPECT_EQ(plugin.call("getLoggerBufferSize"), 4) << what;
    }

    ASSERT_EQ(plugin.call("changeLoggerLogFile", second, LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_EQ(plugin.call("getLoggerBufferLinesUsed"), 1);
    for (const char* message : {"m5", "m6", "m7", "m8", "m9"}) {
        EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, message), LOG_OK) << message;
    }
    EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);

    EXPECT_EQ(lines(first), (Lines{kStart, kStop}));
    EXPECT_EQ(shortLines(second), (Lines{kStart, "<prefix> m5", "<prefix> m6", "<prefix> m7",
                                         "<prefix> m8", "<prefix> m9", kStop}));
}

// A logger's name is any path; where the system cannot open it, creating fails without using
// an id, and changing to it leaves the logger without a file until a good path puts it right.
TEST_F(Faults, UnopenablePathsAreRefusedAndTheLoggerRecoversOnAGoodPath) {
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a missing folder", path("missing/x.log")},
        // Root may open any file, but no path can go through a regular file.
        {"a path under a regular file", "/etc/passwd/x.log"},
        {"a folder", dir.root()},
        {"an overlong name", path(std::string(300, 'n') + ".log")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plugin plugin;
        ASSERT_TRUE(plugin.started());
        EXPECT_EQ(plugin.call("createLogger", c.path, LOG_APPEND), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("getActiveLoggerId"), LOG_NOT_FOUND);

        const std::string old = path("old.log");
        const std::string good = path("good.log");
        ASSERT_EQ(plugin.call("createLogger", old, LOG_OVERWRITE), LOG_ID_START);
        ASSERT_EQ(plugin.call("log", LOG_LEVEL_INFO, "before"), LOG_OK);
        EXPECT_EQ(plugin.call("changeLoggerLogFile", c.path, LOG_APPEND), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.text("getActiveLoggerName"), c.path);
        EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, "kept"), LOG_OK);
        EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDisk"), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("deleteLogger"), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("deleteLoggerAll"), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("setActiveLoggerById", LOG_ID_START), LOG_OK);

        ASSERT_EQ(plugin.call("changeLoggerLogFile", good, LOG_OVERWRITE), LOG_OK);
        EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);
        EXPECT_EQ(lines(old), (Lines{kStart, "before", kStop}));
        EXPECT_EQ(lines(good), (Lines{kStart, "kept", kStop}));
    }
}

// An open log file keeps its inode: lines go on to it after its path is deleted or given to
// another file, and the path's new owner is left alone. Nothing fails or crashes.
TEST_F(Faults, LinesFollowTheOpenFileWhenItsPathIsDeletedOrReplaced) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> act;
        bool pathRemains;
    } cases[] = {
        {"deleted", [](const std::string& p) { ASSERT_EQ(std::remove(p.c_str()), 0); }, false},
        {"replaced",
         [this](const std::string& p) {
             const std::string other = path("other.txt");
             std::FILE* f = std::fopen(other.c_str(), "w");
             ASSERT_NE(f, nullptr);
             std::fputs("someone else's\n", f);
             std::fclose(f);
             ASSERT_EQ(std::rename(other.c_str(), p.c_str()), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = path("game.log");
        Plugin plugin;
        ASSERT_TRUE(plugin.started());
        ASSERT_GT(plugin.call("createLogger", log, LOG_OVERWRITE), 0);
        EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, "before"), LOG_OK);
        EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDisk"), LOG_OK);
        // Our own handle on the logger's inode, to read it once its path is gone.
        const int inode = open(log.c_str(), O_RDONLY);
        ASSERT_GE(inode, 0);

        c.act(log);
        for (const char* message : {"after 1", "after 2", "after 3", "after 4", "after 5"}) {
            EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, message), LOG_OK) << message;
        }
        EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDisk"), LOG_OK);
        EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);

        std::string content;
        char chunk[4096];
        for (ssize_t n; (n = read(inode, chunk, sizeof chunk)) > 0;) content.append(chunk, n);
        close(inode);
        EXPECT_EQ(content, kStart + "\nbefore\nafter 1\nafter 2\nafter 3\nafter 4\nafter 5\n" +
                               kStop + "\n");
        if (c.pathRemains) {
            EXPECT_EQ(readFile(log), "someone else's\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(log));
        }
    }
}

// One logger in each state a game can leave it in, all live when the library goes away.
struct LiveState {
    const char* what;
    // Brings a new logger into the state; the file it names is checked afterwards.
    std::function<void(const Plugin&, const std::string& file)> enter;
    // The lines the file holds once the library has gone; none when the file must not exist.
    Lines expected;
    bool fileExists = true;
};

class UnloadWithLiveLoggers : public Faults, public ::testing::WithParamInterface<bool> {
  protected:
    // Later loggers come after those that cannot be shut down, which must not hold them up.
    std::vector<LiveState> states() const {
        const std::string lost = path("missing/lost.log");
        return {
            {"full buffer after a failed write",
             [](const Plugin& p, const std::string&) {
                 EXPECT_EQ(p.call("setLoggerPrefix", kLongPrefix), LOG_OK);
                 EXPECT_EQ(p.call("setLoggerOptions", LOG_OPT_PREFIX), LOG_OK);
                 EXPECT_EQ(p.call("changeLoggerLogFile", kFullDisk, LOG_APPEND), LOG_OK);
                 for (const char* m : {"a", "b", "c", "d"}) p.call("log", LOG_LEVEL_INFO, m);
                 EXPECT_EQ(p.call("getLoggerBufferLinesUsed"), 4);
             },
             {kStart, kStop}},
            {"no file",
             [lost](const Plugin& p, const std::string&) {
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "written"), LOG_OK);
                 EXPECT_EQ(p.call("changeLoggerLogFile", lost, LOG_APPEND), LOG_SYS_ERROR);
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "never written"), LOG_OK);
             },
             {kStart, "written", kStop}},
            {"open with buffered lines",
             [](const Plugin& p, const std::string&) {
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "one"), LOG_OK);
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "two"), LOG_OK);
             },
             {kStart, "one", "two", kStop}},
            {"empty buffer",
             [](const Plugin& p, const std::string&) {
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "flushed"), LOG_OK);
                 EXPECT_EQ(p.call("forceLoggerBufferWriteToDisk"), LOG_OK);
                 EXPECT_EQ(p.call("getLoggerBufferLinesUsed"), 0);
             },
             {kStart, "flushed", kStop}},
            // A logger that is off writes no stop marker, but its buffered lines still go.
            {"disabled",
             [](const Plugin& p, const std::string&) {
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "while on"), LOG_OK);
                 EXPECT_EQ(p.call("setLoggerStatus", LOG_FALSE), LOG_OK);
                 EXPECT_EQ(p.call("log", LOG_LEVEL_INFO, "while off"), LOG_NOT_ENABLED);
             },
             {kStart, "while on"}},
        };
    }

    // Creates one logger per state in a freshly loaded plugin, then lets the library go: by
    // dlclose as the engine does at quit, or by the process ending with it still loaded.
    void runAndLetGo(bool byExit) {
        const std::vector<LiveState> live = states();
        auto play = [&] {
            Plugin plugin;
            if (!plugin.started()) return;
            for (std::size_t i = 0; i < live.size(); ++i) {
                const std::string file = path("state" + std::to_string(i) + ".log");
                const int32_t id = plugin.call("createLogger", file, LOG_OVERWRITE);
                EXPECT_EQ(id, static_cast<int32_t>(i) + LOG_ID_START) << live[i].what;
                EXPECT_EQ(plugin.call("setActiveLoggerById", id), LOG_OK);
                live[i].enter(plugin, file);
            }
            if (byExit) std::exit(::testing::Test::HasFailure() ? 1 : 0);
            plugin.unload();
        };
        if (byExit) {
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                play();
                _exit(2);  // not reached: play() ends the process
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "the process did not end normally";
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the calls in the ending process failed";
        } else {
            play();
        }
        for (std::size_t i = 0; i < live.size(); ++i) {
            EXPECT_EQ(lines(path("state" + std::to_string(i) + ".log")), live[i].expected)
                << live[i].what;
        }
        EXPECT_FALSE(std::filesystem::exists(path("missing/lost.log")));
    }
};

TEST_P(UnloadWithLiveLoggers, EveryFileEndsWithItsLinesAndStopMarker) {
    runAndLetGo(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, UnloadWithLiveLoggers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "ProcessExit" : "Dlclose";
                         });

// The engine starts and ends threads of its own (audio, for one) while loggers live; a thread
// ending must not close, flush or otherwise touch them.
TEST_F(Faults, AThreadStartedAndEndedLeavesLiveLoggersAlone) {
    Plugin plugin;
    ASSERT_TRUE(plugin.started());
    const std::string log = path("threads.log");
    ASSERT_GT(plugin.call("createLogger", log, LOG_OVERWRITE), 0);
    ASSERT_EQ(plugin.call("log", LOG_LEVEL_INFO, "before"), LOG_OK);
    for (int i = 0; i < 4; ++i) {
        std::thread worker([] {
            // Thread-local state of the C and C++ runtimes is set up and torn down.
            char scratch[64];
            std::snprintf(scratch, sizeof scratch, "%d", 42);
        });
        worker.join();
    }
    EXPECT_EQ(plugin.call("getLoggerBufferLinesUsed"), 2);
    EXPECT_EQ(lines(log), Lines{});
    ASSERT_EQ(plugin.call("log", LOG_LEVEL_INFO, "after"), LOG_OK);
    EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);
    EXPECT_EQ(lines(log), (Lines{kStart, "before", "after", kStop}));
}

}  // namespace
}  // namespace quillet
