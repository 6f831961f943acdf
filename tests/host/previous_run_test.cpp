// What a game learns of the run before when it opens its log, through the loaded plugin: how
// that run ended (read off the file's last line before anything changes it), where its lines
// are now (LOG_NEW_RUN moves them to the first numbered name, keeping as many earlier runs as
// FilesKept says), and the paths as the system has them, to show a player.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "plugin_fixture.h"
#include "support/log_lines.h"

namespace quillet::host_test {
namespace {

namespace fs = std::filesystem;

using test_support::kLineEnd;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::readFile;
using Lines = std::vector<std::string>;

// A line as the plugin writes it, line end and all.
std::string written(const std::string& text) {
    return text + kLineEnd;
}

class PreviousRun : public PluginTest {
  protected:
    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(fs::u8path(dir.path(name)), std::ios::binary);
        out << bytes;
    }
    std::string text(const std::string& function, const std::vector<intptr_t>& slots) const {
        const EngineResult result = call(function, slots);
        return result.asText() ? result.asText() : "(null)";
    }
    int32_t previousRun(int32_t id) const {
        return call("getLoggerPreviousRunById", {slot(id)}).asInt();
    }
    std::string previousFile(int32_t id) const {
        return text("getLoggerPreviousFileById", {slot(id)});
    }
    std::string previousPath(int32_t id) const {
        return text("getLoggerPreviousPathById", {slot(id)});
    }
    std::string path(int32_t id) const { return text("getLoggerPathById", {slot(id)}); }
    std::string lastError() const { return text("getLastLoggerError", {}); }
    // Where `name` (UTF-8, relative to the test's folder) is, as the system tells a path.
    std::string absolute(const std::string& name) const {
        if (name.empty()) return "";
#ifdef _WIN32
        return (fs::path(dir.root()) / fs::u8path(name)).make_preferred().u8string();
#else
        return (fs::canonical(dir.root()) / fs::u8path(name)).u8string();
#endif
    }
    Lines numberedFiles() const {
        Lines present;
        for (int number = 1; number <= 9; ++number) {
            const std::string name = "game." + std::to_string(number) + ".log";
            if (fs::exists(dir.path(name))) present.push_back(name);
        }
        return present;
    }
    // The game quits and is started again, as a player does.
    void runAgain() {
        host.stop();
        std::string error;
        ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    }
};

struct Ending {
    const char* what;
    std::optional<std::string> content;  // none: no file
    int32_t run;
};

const std::string kEarlier = written(kStart) + written("the game was played");

const Ending kLineEndings[] = {
    {"no file", std::nullopt, LOG_RUN_NONE},
    {"an empty file", "", LOG_RUN_NONE},
    {"stopped", kEarlier + written(kStop), LOG_RUN_STOPPED},
    {"crashed", kEarlier + written("---- Log Stopped (crash: SIGSEGV) ----"), LOG_RUN_CRASHED},
    {"ended by a signal", kEarlier + written("---- Log Stopped (signal: SIGHUP) ----"),
     LOG_RUN_CRASHED},
    {"crashed on Windows",
     kEarlier + written("---- Log Stopped (crash: EXCEPTION_ACCESS_VIOLATION) ----"),
     LOG_RUN_CRASHED},
    {"killed after a force", kEarlier, LOG_RUN_CUT},
    {"cut inside a line", kEarlier + "the game was pla", LOG_RUN_CUT},
    {"a stop marker cut short", kEarlier + "---- Log Stopped ----", LOG_RUN_CUT},
    {"a stop marker naming nothing", kEarlier + written("---- Log Stopped () ----"), LOG_RUN_CUT},
    {"a stop marker, then more", kEarlier + written(kStop) + written("more"), LOG_RUN_CUT},
    {"a long line ending as a marker", written(std::string(300, 'x') + kStop), LOG_RUN_CUT},
    {"a stop marker alone", written(kStop), LOG_RUN_STOPPED},
};

struct Mode {
    const char* what;
    int32_t mode;
};
const Mode kModes[] = {
    {"LOG_OVERWRITE", LOG_OVERWRITE}, {"LOG_APPEND", LOG_APPEND}, {"LOG_NEW_RUN", LOG_NEW_RUN}};

// Every mode reads how the last run ended the same way; where its lines are then is the mode's:
// moved aside (LOG_NEW_RUN), still in the file (LOG_APPEND), or gone (LOG_OVERWRITE).
TEST_F(PreviousRun, EveryModeTellsHowTheLastRunEndedAndWhereItsLinesAre) {
    for (const Mode& mode : kModes) {
        for (const Ending& ending : kLineEndings) {
            SCOPED_TRACE(std::string(mode.what) + ", " + ending.what);
            fs::remove(dir.path("game.log"));
            fs::remove(dir.path("game.1.log"));
            if (ending.content) writeFile("game.log", *ending.content);
            const bool held = ending.content && !ending.content->empty();
            const int32_t id = call("createLogger", {slot("game.log"), slot(mode.mode)}).asInt();
            ASSERT_GT(id, 0);
            EXPECT_EQ(previousRun(id), ending.run);
            expectInt(call("getLoggerPreviousRun"), ending.run, "the active logger's");
            expectInt(call("getLoggerPreviousRunByName", {slot("game.log")}), ending.run,
                      "by name");

            const std::string where = !held                      ? ""
                                      : mode.mode == LOG_NEW_RUN ? "game.1.log"
                                      : mode.mode == LOG_APPEND  ? "game.log"
                                                                 : "";
            EXPECT_EQ(previousFile(id), where);
            EXPECT_EQ(text("getLoggerPreviousFile", {}), where);
            EXPECT_EQ(previousPath(id), absolute(where));
            EXPECT_EQ(text("getLoggerPreviousPathByName", {slot("game.log")}), absolute(where));
            EXPECT_EQ(path(id), absolute("game.log"));
            EXPECT_EQ(lastError(), "");
            expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, "delete");

            if (mode.mode == LOG_NEW_RUN && held) {
                EXPECT_EQ(readFile(dir.path("game.1.log")), *ending.content) << "moved whole";
            } else {
                EXPECT_FALSE(fs::exists(dir.path("game.1.log")));
            }
            std::string expected = written(kStart) + written(kStop);
            if (mode.mode == LOG_APPEND && held) {
                // A last line cut short gets its line end first.
                std::string kept = *ending.content;
                if (kept.back() != '\n') kept += kLineEnd;
                expected = kept + expected;
            }
            EXPECT_EQ(readFile(dir.path("game.log")), expected);
        }
    }
}

// changeLoggerLogFile and ChangeFile read the file they open as a creation does, and leave what
// the old file's opening found behind.
TEST_F(PreviousRun, AChangeOfFileReadsTheFileItOpens) {
    writeFile("old.log", kEarlier + written("---- Log Stopped (crash: SIGSEGV) ----"));
    writeFile("game.log", kEarlier + written(kStop));
    const int32_t id = call("createLogger", {slot("game.log"), slot(LOG_NEW_RUN)}).asInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(previousRun(id), LOG_RUN_STOPPED);
    expectInt(call("changeLoggerLogFile", {slot("old.log"), slot(LOG_NEW_RUN)}), LOG_OK, "change");
    EXPECT_EQ(previousRun(id), LOG_RUN_CRASHED);
    EXPECT_EQ(previousFile(id), "old.1.log");
    expectInt(
        call("changeLoggerLogFileByName", {slot("old.log"), slot("new.log"), slot(LOG_NEW_RUN)}),
        LOG_OK, "change by name");
    EXPECT_EQ(previousRun(id), LOG_RUN_NONE);
    EXPECT_EQ(previousFile(id), "");
    EXPECT_EQ(path(id), absolute("new.log"));
    // A change that fails leaves no file, and nothing found.
    expectInt(
        call("changeLoggerLogFileById", {slot(id), slot("no/such/folder.log"), slot(LOG_APPEND)}),
        LOG_SYS_ERROR, "refused");
    EXPECT_EQ(previousRun(id), LOG_RUN_NONE);
    EXPECT_EQ(path(id), "");
    EXPECT_EQ(previousPath(id), "");
}

// A game that keeps k earlier runs, setting FilesKept right after the logger is made, run seven
// times: after each run exactly the newest k runs are kept, newest first, and no file is
// deleted before the game had its chance to say how many it keeps.
TEST_F(PreviousRun, FilesKeptIsHowManyEarlierRunsStay) {
    for (int32_t kept : {0, 1, 5}) {
        SCOPED_TRACE("FilesKept " + std::to_string(kept));
        for (const auto& entry : fs::directory_iterator(dir.root())) fs::remove_all(entry.path());
        std::size_t numberedBefore = 0;
        for (int run = 1; run <= 7; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            runAgain();
            const intptr_t logger =
                call("Logger::Create", {slot("game.log"), slot(LOG_NEW_RUN)}).held;
            ASSERT_NE(logger, 0);
            // Every earlier file moved up by one; none deleted yet.
            const std::size_t moved = run == 1 ? 0 : numberedBefore + 1;
            EXPECT_EQ(numberedFiles().size(), moved);
            expectInt(call("Logger::set_FilesKept", {logger, slot(kept)}), LOG_OK, "FilesKept");
            const std::string line = "run " + std::to_string(run);
            expectInt(call("Logger::Info", {logger, slot(line.c_str())}), LOG_OK, "Info");
            const EngineResult previous = call("Logger::get_PreviousFile", {logger});
            ASSERT_NE(previous.asText(), nullptr);
            EXPECT_STREQ(previous.asText(), run > 1 && kept > 0 ? "game.1.log" : "");
            expectInt(call("Logger::Flush", {logger}), LOG_OK, "Flush");
            numberedBefore = numberedFiles().size();
            EXPECT_EQ(numberedBefore, std::min<std::size_t>(kept, run - 1));
            for (std::size_t number = 1; number <= numberedBefore; ++number) {
                const std::string name = "game." + std::to_string(number) + ".log";
                EXPECT_EQ(lines(dir.path(name)),
                          (Lines{kStart, "run " + std::to_string(run - number), kStop}))
                    << name;
            }
        }
    }
}

// A write-out of the start marker alone (a buffer size set first) is no line of the game's:
// files that FilesKept, set after it, keeps are still there.
TEST_F(PreviousRun, NoFileIsDeletedBeforeALineOfTheGamesIsWrittenOut) {
    for (const char* name : {"game.log", "game.1.log", "game.2.log", "game.3.log"}) {
        writeFile(name, kEarlier + written(kStop));
    }
    const intptr_t logger = call("Logger::Create", {slot("game.log"), slot(LOG_NEW_RUN)}).held;
    ASSERT_NE(logger, 0);
    expectInt(call("Logger::set_BufferSize", {logger, slot(1)}), LOG_OK, "BufferSize");
    expectInt(call("Logger::Flush", {logger}), LOG_OK, "Flush");
    EXPECT_EQ(numberedFiles(), (Lines{"game.1.log", "game.2.log", "game.3.log", "game.4.log"}));
    expectInt(call("Logger::set_FilesKept", {logger, slot(3)}), LOG_OK, "FilesKept");
    expectInt(call("Logger::Warn", {logger, slot("the game's own")}), LOG_OK, "Warn");
    EXPECT_EQ(numberedFiles(), (Lines{"game.1.log", "game.2.log", "game.3.log"}));
}

// The system refuses the move (folders that are not empty bear every numbered name, so that none
// moves): the file is emptied as LOG_OVERWRITE empties it, the logger opens all the same, and
// the reason says what was lost.
TEST_F(PreviousRun, ARefusedMoveEmptiesTheFileAndSaysSo) {
    writeFile("game.log", kEarlier + written(kStop));
    for (int number = 1; number <= 9; ++number) {
        fs::create_directories(dir.path("game." + std::to_string(number) + ".log/held"));
    }
    const int32_t id = call("createLogger", {slot("game.log"), slot(LOG_NEW_RUN)}).asInt();
    ASSERT_GT(id, 0);
#ifdef _WIN32
    EXPECT_EQ(lastError(),
              "game.log: keeping the last run's lines as game.1.log was refused, so the file was "
              "emptied: permission denied (Windows error 5)");
#else
    EXPECT_EQ(lastError(),
              "game.log: keeping the last run's lines as game.1.log was refused, so the file was "
              "emptied: the name is that of a folder (errno 21)");
#endif
    EXPECT_EQ(previousRun(id), LOG_RUN_STOPPED) << "read before the move";
    EXPECT_EQ(previousFile(id), "");
    EXPECT_EQ(previousPath(id), "");
    expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, "delete");
    EXPECT_EQ(lines(dir.path("game.log")), (Lines{kStart, kStop}));
    EXPECT_TRUE(fs::is_directory(dir.path("game.1.log/held")));
}

// Path is the file's absolute path with the system's own separators, in UTF-8, whatever the
// name: relative, with a location token, absolute, not ASCII. PreviousPath is the moved file's.
TEST_F(PreviousRun, PathsAreAbsoluteAsTheSystemHasThem) {
    host.engine.resolveLocationsTo({dir.path("saves"), dir.path("shared"), dir.root()});
    fs::create_directories(dir.path("logs"));
    fs::create_directories(fs::u8path(dir.path("日志")));
    const struct {
        std::string name;   // as the script gives it
        std::string where;  // relative to the test's folder
        std::string previousFile;
        std::string previousWhere;
    } names[] = {
        {"logs/game.log", "logs/game.log", "logs/game.1.log", "logs/game.1.log"},
        {"$SAVEGAMEDIR$/game.log", "saves/game.log", "$SAVEGAMEDIR$/game.1.log",
         "saves/game.1.log"},
        {dir.path("abs.log"), "abs.log", dir.path("abs.1.log"), "abs.1.log"},
        {"журнал.log", "журнал.log", "журнал.1.log", "журнал.1.log"},
        {"日志/游戏.log", "日志/游戏.log", "日志/游戏.1.log", "日志/游戏.1.log"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        for (int run = 0; run < 2; ++run) {
            const int32_t id =
                call("createLogger", {slot(n.name.c_str()), slot(LOG_NEW_RUN)}).asInt();
            ASSERT_GT(id, 0);
            EXPECT_EQ(path(id), absolute(n.where));
            EXPECT_EQ(previousFile(id), run == 0 ? "" : n.previousFile);
            EXPECT_EQ(previousPath(id), run == 0 ? "" : absolute(n.previousWhere));
            expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, "delete");
        }
        // The first run's two markers, moved there.
        const fs::path moved = fs::u8path(dir.path(n.previousWhere));
        ASSERT_TRUE(fs::exists(moved));
        EXPECT_EQ(fs::file_size(moved), 2 * kLineEnd.size() + kStart.size() + kStop.size());
    }
}

// A restore takes the story back, not the game to a new run: no file moves, and what the
// openings found stays. After the game is run again, its new run's file moved once, the save's
// loggers open their files to append.
TEST_F(PreviousRun, ARestoreIsNoNewRun) {
    writeFile("game.log", kEarlier + written(kStop));
    const int32_t id = call("createLogger", {slot("game.log"), slot(LOG_NEW_RUN)}).asInt();
    ASSERT_GT(id, 0);
    expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("saved here")}), LOG_OK, "log");
    ASSERT_TRUE(host.saveGame(1));
    expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("after the save")}), LOG_OK, "log");
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(previousRun(id), LOG_RUN_STOPPED);
    EXPECT_EQ(previousFile(id), "game.1.log");
    EXPECT_EQ(numberedFiles(), Lines{"game.1.log"});
    EXPECT_EQ(readFile(dir.path("game.1.log")), kEarlier + written(kStop));

    runAgain();
    const int32_t again = call("createLogger", {slot("game.log"), slot(LOG_NEW_RUN)}).asInt();
    ASSERT_EQ(again, id);
    EXPECT_EQ(numberedFiles(), (Lines{"game.1.log", "game.2.log"}));
    const std::string lastRun = readFile(dir.path("game.1.log"));
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(numberedFiles(), (Lines{"game.1.log", "game.2.log"}));
    EXPECT_EQ(readFile(dir.path("game.1.log")), lastRun);
    EXPECT_EQ(previousFile(id), "game.1.log");

    // With no logger made before it, the restore opens the save's file as it is. (The run
    // before kept one earlier run at its end, as FilesKept says.)
    runAgain();
    EXPECT_EQ(numberedFiles(), Lines{"game.1.log"});
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(numberedFiles(), Lines{"game.1.log"});
    EXPECT_EQ(previousRun(id), LOG_RUN_STOPPED);
    EXPECT_EQ(previousFile(id), "game.log");
}

}  // namespace
}  // namespace quillet::host_test
