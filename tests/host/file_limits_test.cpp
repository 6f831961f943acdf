// A log file's size limit, through the loaded plugin: a write-out that would take the file past
// it retires the file first (game.log becomes game.1.log, game.1.log game.2.log, and so on up
// to the files kept), the fresh file begins with the continuation marker, and no line is ever
// cut or lost on the way, however the retirement goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_paths.h"
#include "logger/log_constants.h"
#include "plugin_fixture.h"
#include "support/log_lines.h"

#ifdef _WIN32
extern "C" {
__declspec(dllimport) void* __stdcall CreateFileA(const char* name, unsigned long access,
                                                  unsigned long share, void* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* templateFile);
__declspec(dllimport) int __stdcall CloseHandle(void* object);
}
#endif

namespace quillet::host_test {
namespace {

namespace fs = std::filesystem;

using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using Lines = std::vector<std::string>;

const std::string kContinued = "---- Log Continued ----";

// Line `number`: 99 bytes, so that about ten fill a limit of 1 KiB.
std::string line(int number) {
    char start[16];
    std::snprintf(start, sizeof start, "line %03d ", number);
    return start + std::string(99 - 9, 'x');
}

// The number of a logged line, or 0 for a marker or anything else.
int numberOf(const std::string& text) {
    int number = 0;
    if (std::sscanf(text.c_str(), "line %3d ", &number) != 1 || text != line(number)) return 0;
    return number;
}

Lines numbered(const Lines& file) {
    Lines result;
    for (const std::string& text : file) {
        if (numberOf(text) != 0) result.push_back(text);
    }
    return result;
}

class FileLimits : public PluginTest {
  protected:
    // A logger on `name` whose every line is a write-out of its own, handed to the system at
    // once unless `handedOver` is false (then the file's own buffer holds it for a while).
    int32_t createLimited(const char* name, int32_t kilobytes, int32_t filesKept,
                          bool handedOver = true) {
        const int32_t id = create(name);
        if (handedOver) {
            expectInt(call("setLoggerOptionsById", {slot(id), slot(LOG_OPT_FLUSH)}), LOG_OK,
                      "flush");
        }
        expectInt(call("setLoggerBufferSizeById", {slot(id), slot(1)}), LOG_OK, "buffer");
        expectInt(call("setLoggerFileLimitById", {slot(id), slot(kilobytes), slot(filesKept)}),
                  LOG_OK, "limit");
        return id;
    }
    void logLines(int32_t id, int first, int last) {
        for (int number = first; number <= last; ++number) {
            expectInt(call("logById", {slot(id), slot(LOG_LEVEL_INFO), slot(line(number).c_str())}),
                      LOG_OK, line(number));
        }
    }
    std::string lastError() const {
        const EngineResult result = call("getLastLoggerError");
        return result.asText() ? result.asText() : "(null)";
    }
    std::string at(const char* name) const { return dir.path(name); }
};

TEST_F(FileLimits, EveryFormSetsTheLimitAndTheGetterAnswersItsKilobytes) {
    const int32_t a = create("a.log");
    const int32_t b = create("b.log");
    expectInt(call("getLoggerFileLimit"), 0, "no limit by default");
    expectInt(call("setLoggerFileLimit", {slot(5), slot(0)}), LOG_OK, "active");
    expectInt(call("getLoggerFileLimitById", {slot(a)}), 5, "active's");
    expectInt(call("setLoggerFileLimitByName", {slot("b.log"), slot(7), slot(9)}), LOG_OK, "name");
    expectInt(call("getLoggerFileLimitByName", {slot("b.log")}), 7, "by name");
    expectInt(call("setLoggerFileLimitAll", {slot(2), slot(1)}), LOG_OK, "all");
    expectInt(call("getLoggerFileLimit"), 2, "a after all");
    expectInt(call("getLoggerFileLimitById", {slot(b)}), 2, "b after all");
    expectInt(call("setLoggerFileLimitById", {slot(b), slot(0), slot(1)}), LOG_OK, "off again");
    expectInt(call("getLoggerFileLimitById", {slot(b)}), 0, "off");
}

TEST_F(FileLimits, AWriteOutThatWouldPassTheLimitShiftsTheKeptFilesAndDeletesTheOldest) {
    // Held in the file's buffer, the bytes count as much as those on the disk. Three files
    // kept, so that the shift moves two of them each time, in the order that loses neither.
    const int32_t id = createLimited("game.log", 1, 3, false);
    logLines(id, 1, 60);
    expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, "delete");
    const Lines newest = lines(at("game.log"));
    const Lines second = lines(at("game.1.log"));
    const Lines third = lines(at("game.2.log"));
    const Lines oldest = lines(at("game.3.log"));
    EXPECT_FALSE(fs::exists(at("game.4.log")));
    for (const char* name : {"game.log", "game.1.log", "game.2.log", "game.3.log"}) {
        EXPECT_LE(fs::file_size(at(name)), 1024u) << name;
    }
    for (const Lines* file : {&newest, &second, &third}) {
        ASSERT_FALSE(file->empty());
        EXPECT_EQ(file->front(), kContinued);
    }
    // Oldest to newest, the kept files hold the last lines logged, each once and whole.
    Lines kept = numbered(oldest);
    for (const Lines* file : {&third, &second, &newest}) {
        const Lines part = numbered(*file);
        kept.insert(kept.end(), part.begin(), part.end());
    }
    ASSERT_FALSE(kept.empty());
    const int first = numberOf(kept.front());
    EXPECT_GT(first, 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], line(first + static_cast<int>(i)));
    }
    EXPECT_EQ(numberOf(kept.back()), 60);
    EXPECT_EQ(newest.back(), kStop);
    EXPECT_EQ(lastError(), "") << "a retirement is no failure";
}

TEST_F(FileLimits, WithNoFileKeptTheFullFileIsDeleted) {
    const int32_t id = createLimited("game.log", 1, 0);
    logLines(id, 1, 30);
    EXPECT_FALSE(fs::exists(at("game.1.log")));
    const Lines file = lines(at("game.log"));
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.front(), kContinued);
    EXPECT_EQ(file.back(), line(30));
    EXPECT_LE(fs::file_size(at("game.log")), 1024u);
}

TEST_F(FileLimits, AWriteOutLargerThanTheLimitGoesWholeIntoTheFreshFile) {
    const int32_t id = createLimited("game.log", 1, 1);
    // Longer than the limit, not so long that a message is cut. The file holds this run's
    // start marker alone: it is fresh already, and takes the line.
    const std::string big(1500, 'b');
    expectInt(call("logById", {slot(id), slot(LOG_LEVEL_INFO), slot(big.c_str())}), LOG_OK, "big");
    EXPECT_FALSE(fs::exists(at("game.1.log")));
    EXPECT_EQ(lines(at("game.log")), (Lines{kStart, big}));
    // The file is past the limit now: the next write-out retires it.
    logLines(id, 1, 1);
    EXPECT_EQ(lines(at("game.1.log")), (Lines{kStart, big}));
    EXPECT_EQ(lines(at("game.log")), (Lines{kContinued, line(1)}));
}

// A game that appends each run to a file with a limit, set after its logger is made: wherever
// the run's start marker had got to when the first rotation comes (still buffered, in the
// file's buffer, or handed to the system), the run begins in one file with its marker, and no
// retired file ends with a lone start marker.
TEST_F(FileLimits, ARotationNeverPartsARunFromItsStartMarker) {
    struct Case {
        int firstRunLines;  // how full the first run leaves the file (lines of 100 bytes)
        int32_t options;    // LOG_OPT_FLUSH: the marker is handed to the system at once
    };
    std::vector<Case> cases;
    for (int32_t options : {LOG_OPT_NONE, LOG_OPT_FLUSH}) {
        for (int count = 1; count <= 16; ++count) cases.push_back({count, options});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstRunLines) + " lines in the first run, options " +
                     std::to_string(c.options));
        for (const char* name : {"game.log", "game.1.log", "game.2.log"}) fs::remove(at(name));
        int next = 1;
        int firstOfRun[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            // As Logger.Create(..., LOG_APPEND); FileLimit = 1; FilesKept = 2; BufferSize = 4.
            const int32_t id = call("createLogger", {slot("game.log"), slot(LOG_APPEND)}).asInt();
            ASSERT_GT(id, 0);
            expectInt(call("setLoggerOptionsById", {slot(id), slot(c.options)}), LOG_OK, "options");
            expectInt(call("setLoggerFileLimitById", {slot(id), slot(1), slot(2)}), LOG_OK,
                      "limit");
            expectInt(call("setLoggerBufferSizeById", {slot(id), slot(4)}), LOG_OK, "buffer");
            firstOfRun[run] = next;
            const int count = run == 0 ? c.firstRunLines : 6;
            logLines(id, next, next + count - 1);
            next += count;
            expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, "delete");
        }
        for (const char* name : {"game.log", "game.1.log", "game.2.log"}) {
            if (!fs::exists(at(name))) continue;
            const Lines file = lines(at(name));
            ASSERT_FALSE(file.empty()) << name;
            EXPECT_NE(file.back(), kStart) << name << " ends with a lone start marker";
        }
        // The second run's first line follows its start marker in the same file.
        bool found = false;
        for (const char* name : {"game.log", "game.1.log", "game.2.log"}) {
            if (!fs::exists(at(name))) continue;
            const Lines file = lines(at(name));
            for (std::size_t i = 0; i < file.size(); ++i) {
                if (file[i] != line(firstOfRun[1])) continue;
                found = true;
                ASSERT_GT(i, 0u) << name;
                EXPECT_EQ(file[i - 1], kStart) << name;
                EXPECT_TRUE(i == 1 || file[i - 2] == kStop) << name;
            }
        }
        EXPECT_TRUE(found);
    }
}

// The same when the file has no room left for the start marker itself: the marker's own
// write-out retires the file, and the fresh one begins with it, not with the continuation
// marker.
TEST_F(FileLimits, AStartMarkerThatFindsNoRoomBeginsTheFreshFile) {
    const std::string earlier = std::string(1000, 'e') + "\n" + kStop + "\n";
    {
        std::ofstream old(at("game.log"), std::ios::binary);
        old << earlier;
    }
    const Lines earlierLines = lines(at("game.log"));
    const int32_t id = call("createLogger", {slot("game.log"), slot(LOG_APPEND)}).asInt();
    ASSERT_GT(id, 0);
    expectInt(call("setLoggerFileLimitById", {slot(id), slot(1), slot(2)}), LOG_OK, "limit");
    expectInt(call("setLoggerBufferSizeById", {slot(id), slot(4)}), LOG_OK, "buffer");
    logLines(id, 1, 2);
    expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, "delete");
    EXPECT_EQ(lines(at("game.1.log")), earlierLines);
    EXPECT_EQ(lines(at("game.log")), (Lines{kStart, line(1), line(2), kStop}));
}

TEST_F(FileLimits, OpeningAFullFileToAppendRetiresItBeforeTheStartMarker) {
    {
        std::ofstream old(at("old.log"), std::ios::binary);
        for (int number = 1; number <= 20; ++number) old << line(number) << "\n";
    }
    const int32_t id = createLimited("game.log", 1, 1);
    expectInt(call("changeLoggerLogFileById", {slot(id), slot("old.log"), slot(LOG_APPEND)}),
              LOG_OK, "change");
    expectInt(call("forceLoggerBufferWriteToDisk"), LOG_OK, "force");
    EXPECT_EQ(numbered(lines(at("old.1.log"))).size(), 20u);
    EXPECT_EQ(lines(at("old.log")), (Lines{kStart}));
    // A file with room left is appended to as it is.
    expectInt(call("changeLoggerLogFileById", {slot(id), slot("game.log"), slot(LOG_APPEND)}),
              LOG_OK, "change back");
    EXPECT_FALSE(fs::exists(at("game.1.log")));
}

TEST_F(FileLimits, ARefusedRetirementKeepsTheLinesInTheFileAndTheNextWriteOutTriesAgain) {
    // A folder (not empty) under the retired file's name: no system renames a file onto it.
    fs::create_directories(at("game.1.log/held"));
    const int32_t id = createLimited("game.log", 1, 1);
    logLines(id, 1, 30);
    EXPECT_EQ(numbered(lines(at("game.log"))).size(), 30u) << "every line went on into the file";
#ifdef _WIN32
    EXPECT_EQ(
        lastError(),
        "game.log: retiring it to game.1.log was refused: permission denied (Windows error 5)");
#else
    EXPECT_EQ(lastError(),
              "game.log: retiring it to game.1.log was refused: the name is that of a "
              "folder (errno 21)");
#endif
    fs::remove_all(at("game.1.log"));
    logLines(id, 31, 31);
    const Lines retired = lines(at("game.1.log"));
    EXPECT_EQ(numbered(retired).size(), 30u);
    EXPECT_EQ(lines(at("game.log")), (Lines{kContinued, line(31)}));
}

TEST_F(FileLimits, LoggersSharingTheFileFollowItIntoTheFreshOne) {
    // The second spells the path another way.
    const int32_t limited = createLimited("shared.log", 1, 9);
    const int32_t other = createLimited("./shared.log", 1, 9);
    for (int number = 1; number <= 60; number += 2) {
        logLines(limited, number, number);
        logLines(other, number + 1, number + 1);
    }
    // Oldest to newest, the files hold every line once, in the order logged: none went on
    // into a retired file.
    Lines all;
    for (int kept = 9; kept >= 0; --kept) {
        const std::string name =
            kept == 0 ? "shared.log" : "shared." + std::to_string(kept) + ".log";
        if (!fs::exists(at(name.c_str()))) continue;
        EXPECT_LE(fs::file_size(at(name.c_str())), 1024u) << name;
        const Lines part = numbered(lines(at(name.c_str())));
        all.insert(all.end(), part.begin(), part.end());
    }
    ASSERT_EQ(all.size(), 60u);
    for (int number = 1; number <= 60; ++number) EXPECT_EQ(all[number - 1], line(number));
    EXPECT_TRUE(fs::exists(at("shared.5.log")));
}

#ifdef _WIN32
TEST_F(FileLimits, AFileAnotherProgramHoldsIsRetiredOnceItLetsGo) {
    const int32_t id = createLimited("game.log", 1, 1);
    // Open to read as a virus scanner may, sharing it for reading and writing but not for
    // renaming or deleting.
    constexpr unsigned long kGenericRead = 0x80000000;
    constexpr unsigned long kShareReadWrite = 0x1 | 0x2;
    constexpr unsigned long kOpenExisting = 3;
    void* held = CreateFileA(at("game.log").c_str(), kGenericRead, kShareReadWrite, nullptr,
                             kOpenExisting, 0x80, nullptr);
    ASSERT_NE(held, reinterpret_cast<void*>(-1));
    logLines(id, 1, 20);
    CloseHandle(held);
    EXPECT_EQ(numbered(lines(at("game.log"))).size(), 20u);
    EXPECT_EQ(lastError(),
              "game.log: retiring it to game.1.log was refused: another program "
              "holds the file (Windows error 32)");
    logLines(id, 21, 21);
    EXPECT_EQ(numbered(lines(at("game.1.log"))).size(), 20u);
    EXPECT_EQ(lines(at("game.log")), (Lines{kContinued, line(21)}));
}
#endif

// The name a file is retired to, beside the name it bears.
struct RetiredName {
    const char* name;
    const char* retired;
};

TEST_F(FileLimits, ANameIsNumberedBeforeItsExtensionOrAtItsEndWithNone) {
    fs::create_directories(at("logs.d"));
    const RetiredName names[] = {
        {"game.log", "game.1.log"},       {"game", "game.1"},
        {"logs.d/game", "logs.d/game.1"}, {"a.b.log", "a.b.1.log"},
        {"logs.d/.log", "logs.d/.log.1"},
    };
    for (const RetiredName& n : names) {
        const int32_t id = createLimited(n.name, 1, 1);
        logLines(id, 1, 12);
        EXPECT_TRUE(fs::exists(at(n.retired))) << n.name;
        expectInt(call("deleteLoggerById", {slot(id)}), LOG_OK, n.name);
    }
}

TEST_F(FileLimits, ANameWithATokenIsRetiredWhereTheEngineResolvedIt) {
    host.engine.resolveLocationsTo({dir.path("saves"), dir.path("shared"), dir.root()});
    const int32_t id = createLimited("$SAVEGAMEDIR$/logs/game.log", 1, 1);
    logLines(id, 1, 12);
    EXPECT_FALSE(numbered(lines(at("saves/logs/game.1.log"))).empty());
    EXPECT_EQ(lines(at("saves/logs/game.log")).front(), kContinued);
}

}  // namespace
}  // namespace quillet::host_test
