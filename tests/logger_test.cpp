#include "logger/logger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "logger/engine_lines.h"
#include "logger/line_end.h"
#include "logger/log_constants.h"
#include "logger/log_file.h"
#include "logger/log_path.h"
#include "logger/reasons.h"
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

// Copies the waiting lines, oldest first, so the result stays usable after the buffer is written
// out or cleared. Inside this function the local name hides the helper that reads lines from a
// file.
Lines buffered(const Logger& logger) {
    Lines result;
    const LineBuffer& lines = logger.lines();
    for (int32_t i = 0; i < lines.used(); ++i) result.emplace_back(lines.text(i), lines.length(i));
    return result;
}

// A logger whose open file a test may replace without closing it, so that what the logger
// keeps buffered goes on to another file.
struct RedirectableLogger : Logger {
    using Logger::file;
    // Puts the file at `path` under the logger, emptied.
    bool redirectTo(const char* path) {
        EarlierLines earlier;
        return file().open(path, LOG_OVERWRITE, earlier);
    }
};

// Opens `path` under `file`, emptied, as a logger's LOG_OVERWRITE opening does.
bool openEmptied(LogFile& file, const std::string& path) {
    EarlierLines earlier;
    return file.open(path.c_str(), LOG_OVERWRITE, earlier);
}

// A switched-on logger without a file: what it stores stays in its buffer to be looked at.
struct Detached {
    Logger logger;
    explicit Detached(int32_t options, const char* prefix = "Room1") {
        logger.reset();
        logger.setStatus(1);
        logger.setOptions(options);
        if (prefix) logger.setPrefixText(prefix);
    }
    // The line that one message becomes.
    std::string compose(int32_t level, const char* text) {
        const int32_t stored = logger.linesUsed();
        EXPECT_EQ(logger.addMessage(level, text), LOG_OK);
        EXPECT_EQ(logger.linesUsed(), stored + 1);
        return logger.linesUsed() > stored ? buffered(logger)[stored] : std::string("<not stored>");
    }
};

// The engine's log as the host's sink receives it, for the life of this object: (level, line).
using Handed = std::vector<std::pair<int32_t, std::string>>;
// The sink is one setting for the whole process and the list is static, so only one of these
// objects can be in use at a time: a second would empty the first one's list and, on leaving,
// remove its sink.
class EngineSink {
  public:
    // The static list outlives the object, so it is emptied before the sink starts to fill it.
    EngineSink() {
        lines().clear();
        setEngineLineSink(
            [](int32_t level, const char* line) { lines().emplace_back(level, line); });
    }
    // Without this, the lines of later tests would still go to the sink, and the test that runs
    // with no engine would have one.
    ~EngineSink() { setEngineLineSink(nullptr); }
    // Copying is ruled out because the destruction of a copy would remove the sink while the
    // original still needs it.
    EngineSink(const EngineSink&) = delete;
    EngineSink& operator=(const EngineSink&) = delete;

    const Handed& handed() const { return lines(); }

  private:
    // A function-local static lets the sink's lambda reach the list without capturing anything.
    static Handed& lines() {
        static Handed handed;
        return handed;
    }
};

class LoggerTest : public ::testing::Test {
  protected:
    void create(Logger& target, const std::string& path, int32_t mode = LOG_OVERWRITE) {
        ASSERT_EQ(target.create(path.c_str(), mode), LOG_OK);
    }

    TempDir dir;
    const std::string logPath = dir.path("game.log");
    const std::string otherPath = dir.path("other.log");
    // The parent folder is not created, which makes every attempt to open this path fail.
    const std::string missingPath = dir.path("no-such-folder/game.log");
    RedirectableLogger logger;
};

// ---- Line composition ----

TEST(LoggerLine, OptionsDecorateInStampLevelPrefixOrder) {
    // The patterns check the shape of a stamp, not its value; the tests of the current second and
    // of milliseconds cover that.
    const std::string date = R"(\d{4}\.\d{2}\.\d{2})";
    const std::string time = R"(\d{2}\.\d{2}\.\d{2})";
    // These are the shapes that %x and %X have in the "C" locale, in which a C or C++ program
    // starts.
    const std::string localeDate = R"(\d{2}/\d{2}/\d{2})";
    const std::string localeTime = R"(\d{2}:\d{2}:\d{2})";
    // Each row gives an option set and the whole line it must produce. LOG_OPT_FLUSH and
    // LOG_OPT_ENGINE leave the text alone, and LOG_OPT_USE_LOCALE matters only together with a
    // date or a time.
    const struct {
        int32_t options;
        std::string pattern;
    } cases[] = {
        {LOG_OPT_NONE, "Game started"},
        {LOG_OPT_DATE, R"(\[ )" + date + R"( \] Game started)"},
        {LOG_OPT_TIME, R"(\[ )" + time + R"( \] Game started)"},
        {LOG_OPT_DATE | LOG_OPT_TIME, R"(\[ )" + date + " " + time + R"( \] Game started)"},
        {LOG_OPT_LEVEL, "WARN Game started"},
        {LOG_OPT_PREFIX, "Room1 Game started"},
        {LOG_OPT_LEVEL | LOG_OPT_PREFIX, "WARN Room1 Game started"},
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_LEVEL | LOG_OPT_PREFIX,
         R"(\[ )" + date + " " + time + R"( \] WARN Room1 Game started)"},
        {LOG_OPT_TIME | LOG_OPT_LEVEL | LOG_OPT_PREFIX | LOG_OPT_FLUSH,
         R"(\[ )" + time + R"( \] WARN Room1 Game started)"},
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_USE_LOCALE,
         R"(\[ )" + localeDate + " " + localeTime + R"( \] Game started)"},
        {LOG_OPT_DATE | LOG_OPT_USE_LOCALE, R"(\[ )" + localeDate + R"( \] Game started)"},
        {LOG_OPT_TIME | LOG_OPT_USE_LOCALE, R"(\[ )" + localeTime + R"( \] Game started)"},
        {LOG_OPT_FLUSH, "Game started"},
        {LOG_OPT_USE_LOCALE, "Game started"},
        {LOG_OPT_TIME | LOG_OPT_MSEC, R"(\[ )" + time + R"(\.\d{3} \] Game started)"},
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_MSEC | LOG_OPT_LEVEL | LOG_OPT_PREFIX,
         R"(\[ )" + date + " " + time + R"(\.\d{3} \] WARN Room1 Game started)"},
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_USE_LOCALE | LOG_OPT_MSEC,
         R"(\[ )" + localeDate + " " + localeTime + R"(\.\d{3} \] Game started)"},
        // Milliseconds belong to the time: without it they change nothing.
        {LOG_OPT_MSEC, "Game started"},
        {LOG_OPT_DATE | LOG_OPT_MSEC, R"(\[ )" + date + R"( \] Game started)"},
        {LOG_OPT_DATE | LOG_OPT_USE_LOCALE | LOG_OPT_MSEC,
         R"(\[ )" + localeDate + R"( \] Game started)"},
        {LOG_OPT_LEVEL | LOG_OPT_MSEC, "WARN Game started"},
        {LOG_OPT_ENGINE, "Game started"},
        {LOG_OPT_ENGINE | LOG_OPT_LEVEL, "WARN Game started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Detached detached(c.options);
        const std::string line = detached.compose(LOG_LEVEL_WARN, "Game started");
        // regex_match has to cover the entire line, so any extra decoration or stray blank makes a
        // row fail.
        EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << line;
    }
}

TEST(LoggerLine, EachLevelHasItsTagButTheMarkerLevelHasNone) {
    // The marker level loses its tag together with the blank after it, but it is not free of all
    // decoration: with the prefix option its line is still "Room1 x".
    const struct {
        int32_t level;
        int32_t options;
        const char* expected;
    } cases[] = {
        {LOG_LEVEL_DEBUG, LOG_OPT_LEVEL, "DEBUG x"},
        {LOG_LEVEL_INFO, LOG_OPT_LEVEL, "INFO x"},
        {LOG_LEVEL_WARN, LOG_OPT_LEVEL, "WARN x"},
        {LOG_LEVEL_ERROR, LOG_OPT_LEVEL, "ERROR x"},
        {LOG_LEVEL_FATAL, LOG_OPT_LEVEL, "FATAL x"},
        {kMarkerLevel, LOG_OPT_LEVEL, "x"},
        {kMarkerLevel, LOG_OPT_LEVEL | LOG_OPT_PREFIX, "Room1 x"},
        {LOG_LEVEL_ERROR, LOG_OPT_PREFIX, "Room1 x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Detached detached(c.options);
        EXPECT_EQ(detached.compose(c.level, "x"), c.expected);
    }
}

TEST(LoggerLine, EmptyAndPercentTextsAreKeptAsGiven) {
    // Null is treated as an empty text, and the blank after a tag or prefix stays even when
    // nothing follows it, as in "INFO ". The percent rows show that the text is not used as a
    // format string, since %s and %n would then look for arguments that are not there.
    const struct {
        int32_t options;
        const char* text;
        const char* expected;
    } cases[] = {
        {LOG_OPT_NONE, "", ""},
        {LOG_OPT_NONE, nullptr, ""},
        {LOG_OPT_LEVEL, "", "INFO "},
        {LOG_OPT_LEVEL | LOG_OPT_PREFIX, nullptr, "INFO Room1 "},
        {LOG_OPT_NONE, "100% done %s %d %%", "100% done %s %d %%"},
        {LOG_OPT_PREFIX, "%n%n%s", "Room1 %n%n%s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Detached detached(c.options);
        EXPECT_EQ(detached.compose(LOG_LEVEL_INFO, c.text), c.expected);
    }
}

// Both variants fill the caller's structure instead of a shared static one. They take their two
// arguments in opposite order.
std::tm localTime(std::time_t moment) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return local;
}

// strftime returns the number of characters written, which serves as the string's length. A result
// that did not fit the array would give 0 and so an empty string.
std::string formatted(std::time_t moment, const char* format) {
    const std::tm local = localTime(moment);
    char text[128];
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

// The stamp must be this moment's local time, not the one of an earlier second kept around.
TEST(LoggerLine, StampShowsTheCurrentSecond) {
    const struct {
        int32_t options;
        const char* format;
    } variants[] = {
        {LOG_OPT_DATE | LOG_OPT_TIME, "[ %Y.%m.%d %H.%M.%S ] x"},
        {LOG_OPT_TIME | LOG_OPT_USE_LOCALE, "[ %X ] x"},
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_USE_LOCALE, "[ %x %X ] x"},
        // No room has been entered in this process.
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_ROOM, "[ %Y.%m.%d %H.%M.%S room - ] x"},
    };
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            const std::time_t seen = std::time(nullptr);
            while (std::time(nullptr) == seen) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        for (const auto& v : variants) {
            SCOPED_TRACE(v.format);
            Detached detached(v.options);
            const std::time_t before = std::time(nullptr);
            const std::string line = detached.compose(LOG_LEVEL_INFO, "x");
            const std::time_t after = std::time(nullptr);
            EXPECT_TRUE(line == formatted(before, v.format) || line == formatted(after, v.format))
                << line << " at " << formatted(before, v.format);
        }
    }
}

// The local time of `moment`, in milliseconds since its midnight.
int64_t millisecondOfDay(std::chrono::system_clock::time_point moment) {
    // Whole seconds go through the local calendar and the remainder is added back. A local time of
    // 01:02:03 and 456 ms gives (1 * 60 + 2) * 60 + 3 = 3723 seconds, hence 3723456.
    const int64_t sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    const std::tm local = localTime(static_cast<std::time_t>(sinceEpoch / 1000));
    return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1000} +
           sinceEpoch % 1000;
}

// With milliseconds the stamp shows this moment to the millisecond: it lies between clock
// readings taken around the message, and it moves on within a second.
TEST(LoggerLine, MillisecondsShowThisMomentAndMoveWithinASecond) {
    // The plugin's clock steps at the system timer's ticks: up to 15.6 ms on Windows, 1 to 10
    // ms on Linux.
    constexpr int64_t kCoarserClock = 16;
    const struct {
        int32_t options;
        const char* pattern;  // hours, minutes, seconds, milliseconds
    } variants[] = {
        {LOG_OPT_TIME | LOG_OPT_MSEC, R"(\[ (\d{2})\.(\d{2})\.(\d{2})\.(\d{3}) \] x)"},
        {LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_MSEC,
         R"(\[ \d{4}\.\d{2}\.\d{2} (\d{2})\.(\d{2})\.(\d{2})\.(\d{3}) \] x)"},
        {LOG_OPT_TIME | LOG_OPT_USE_LOCALE | LOG_OPT_MSEC,
         R"(\[ (\d{2}):(\d{2}):(\d{2})\.(\d{3}) \] x)"},
        // No frame has been counted in this process.
        {LOG_OPT_TIME | LOG_OPT_MSEC | LOG_OPT_FRAME,
         R"(\[ (\d{2})\.(\d{2})\.(\d{2})\.(\d{3}) frame 0 \] x)"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.pattern);
        const std::regex pattern(v.pattern);
        Detached detached(v.options);
        std::map<int64_t, std::set<int64_t>> millisecondsOfEachSecond;
        for (int i = 0; i < 40; ++i) {
            detached.logger.clearBuffer();
            const auto before = std::chrono::system_clock::now();
            const std::string line = detached.compose(LOG_LEVEL_INFO, "x");
            const auto after = std::chrono::system_clock::now();
            std::smatch parts;
            ASSERT_TRUE(std::regex_match(line, parts, pattern)) << line;
            const auto field = [&](int n) { return int64_t{std::stoi(parts[n].str())}; };
            const int64_t shown = ((field(1) * 60 + field(2)) * 60 + field(3)) * 1000 + field(4);
            const int64_t from = millisecondOfDay(before);
            const int64_t to = millisecondOfDay(after);
            if (to < from) continue;  // midnight came in between
            EXPECT_GE(shown, from - kCoarserClock) << line;
            EXPECT_LE(shown, to) << line;
            millisecondsOfEachSecond[shown / 1000].insert(shown % 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        bool moved = false;
        for (const auto& second : millisecondsOfEachSecond) moved |= second.second.size() > 1;
        EXPECT_TRUE(moved) << "every stamp of a second showed the same milliseconds";
    }
}

TEST_F(LoggerTest, FourLineExample) {
    create(logger, logPath);
    logger.setOptions(LOG_OPT_TIME | LOG_OPT_LEVEL);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "Game started"), LOG_OK);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_ERROR, "Save failed"), LOG_OK);
    EXPECT_EQ(logger.closeAndReleaseBuffer(), LOG_OK);

    const Lines file = lines(logPath);
    ASSERT_EQ(file.size(), 4u) << readFile(logPath);
    EXPECT_EQ(file[0], kStart);
    EXPECT_TRUE(
        std::regex_match(file[1], std::regex(R"(\[ \d\d\.\d\d\.\d\d \] INFO Game started)")))
        << file[1];
    EXPECT_TRUE(
        std::regex_match(file[2], std::regex(R"(\[ \d\d\.\d\d\.\d\d \] ERROR Save failed)")))
        << file[2];
    EXPECT_EQ(file[3], kStop);
}

// ---- Markers ----

TEST_F(LoggerTest, MarkersAreUndecoratedEvenWhenThePrefixIsMissing) {
    create(logger, logPath);
    logger.setOptions(LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_LEVEL | LOG_OPT_PREFIX);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "needs a prefix"), LOG_PREFIX_NOT_FOUND);
    EXPECT_EQ(logger.reopen(otherPath.c_str(), LOG_OVERWRITE), LOG_OK);
    EXPECT_EQ(logger.close(), LOG_OK);

    EXPECT_EQ(lines(logPath), (Lines{kStart, kStop}));
    EXPECT_EQ(lines(otherPath), (Lines{kStart, kStop}));
}

TEST_F(LoggerTest, SwitchedOffLoggerStoresNoMarkersAndReopeningDoesNotSwitchItOn) {
    create(logger, logPath);
    logger.setStatus(0);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "ignored"), LOG_NOT_ENABLED);
    EXPECT_EQ(logger.reopen(otherPath.c_str(), LOG_OVERWRITE), LOG_OK);
    EXPECT_EQ(logger.status(), 0);
    EXPECT_EQ(logger.close(), LOG_OK);

    // The start marker was stored while the creation had the logger on.
    EXPECT_EQ(lines(logPath), Lines{kStart});
    EXPECT_EQ(readFile(otherPath), "");
}

// ---- LoggerFilter ----

TEST(LoggerFilter, AddMessageResults) {
    const struct {
        uint8_t status;
        int32_t baseLevel;
        int32_t options;
        const char* prefix;
        int32_t level;
        int32_t expected;
    } cases[] = {
        {0, LOG_LEVEL_DEBUG, LOG_OPT_NONE, nullptr, LOG_LEVEL_INFO, LOG_NOT_ENABLED},
        {0, LOG_LEVEL_ERROR, LOG_OPT_NONE, nullptr, LOG_LEVEL_INFO, LOG_NOT_ENABLED},
        {0, LOG_LEVEL_DEBUG, LOG_OPT_NONE, nullptr, -1, LOG_NOT_ENABLED},
        {0, LOG_LEVEL_DEBUG, LOG_OPT_PREFIX, nullptr, LOG_LEVEL_INFO, LOG_NOT_ENABLED},
        {1, LOG_LEVEL_WARN, LOG_OPT_NONE, nullptr, LOG_LEVEL_INFO, LOG_LEVEL_IGNORED},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_NONE, nullptr, -1, LOG_LEVEL_IGNORED},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_NONE, nullptr, 6, LOG_LEVEL_IGNORED},
        {1, kMarkerLevel, LOG_OPT_NONE, nullptr, 6, LOG_LEVEL_IGNORED},
        {1, kMarkerLevel, LOG_OPT_NONE, nullptr, LOG_LEVEL_FATAL, LOG_LEVEL_IGNORED},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_PREFIX, nullptr, 6, LOG_LEVEL_IGNORED},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_PREFIX, nullptr, LOG_LEVEL_INFO, LOG_PREFIX_NOT_FOUND},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_PREFIX | LOG_OPT_LEVEL, nullptr, kMarkerLevel,
         LOG_PREFIX_NOT_FOUND},
        {1, LOG_LEVEL_WARN, LOG_OPT_NONE, nullptr, LOG_LEVEL_WARN, LOG_OK},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_NONE, nullptr, kMarkerLevel, LOG_OK},
        {1, kMarkerLevel, LOG_OPT_NONE, nullptr, kMarkerLevel, LOG_OK},
        {1, LOG_LEVEL_DEBUG, LOG_OPT_PREFIX, "Room1", LOG_LEVEL_INFO, LOG_OK},
        {2, LOG_LEVEL_DEBUG, LOG_OPT_NONE, nullptr, LOG_LEVEL_INFO, LOG_OK},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        Logger logger;
        logger.reset();
        logger.setStatus(c.status);
        logger.setBaseLevel(c.baseLevel);
        logger.setOptions(c.options);
        if (c.prefix) logger.setPrefixText(c.prefix);
        EXPECT_EQ(logger.addMessage(c.level, "text"), c.expected);
        EXPECT_EQ(logger.linesUsed(), c.expected == LOG_OK ? 1 : 0);
    }
}

// ---- The line buffer ----

TEST_F(LoggerTest, FileIsWrittenOnlyWhenTheBufferFills) {
    // The buffer takes four lines. The start marker, "one" and "two" make three, so "three" is the
    // one that sets off the write-out.
    create(logger, logPath);
    logger.setOptions(LOG_OPT_FLUSH);  // so that a write-out is visible in the file at once
    EXPECT_EQ(logger.linesUsed(), 1);  // the start marker
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "one"), LOG_OK);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "two"), LOG_OK);
    // The flush option acts when the buffer is written out and does not force out each single
    // message, so the file is still empty here.
    EXPECT_EQ(readFile(logPath), "");
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "three"), LOG_OK);
    EXPECT_EQ(logger.linesUsed(), 0);
    EXPECT_EQ(lines(logPath), (Lines{kStart, "one", "two", "three"}));
}

TEST_F(LoggerTest, BufferOfOneLineWritesTheStartMarkerAtOnce) {
    logger.reset();
    logger.setBufferLines(1);
    logger.setOptions(LOG_OPT_FLUSH);
    ASSERT_EQ(logger.open(logPath.c_str(), true, LOG_OVERWRITE), LOG_OK);
    EXPECT_EQ(logger.linesUsed(), 0);
    EXPECT_EQ(lines(logPath), Lines{kStart});
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "one"), LOG_OK);
    EXPECT_EQ(lines(logPath), (Lines{kStart, "one"}));
}

TEST(LoggerBuffer, CapacityIsClamped) {
    const struct {
        int32_t requested;
        int32_t granted;
    } cases[] = {{0, 4}, {-3, 4}, {1, 1}, {7, 7}, {20, 20}, {21, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        Logger logger;
        logger.reset();
        logger.setBufferLines(c.requested);
        EXPECT_EQ(logger.bufferLines(), c.granted);
        EXPECT_EQ(logger.linesUsed(), 0);
        EXPECT_TRUE(logger.lines().exists());
    }
}

// The lines that wait have to be written before the buffer is replaced. With the marker and one
// message only two of four places are taken, so the write-out seen here comes from the resizing
// and not from a full buffer.
TEST_F(LoggerTest, ResizingWritesBufferedLinesToTheOpenFile) {
    create(logger, logPath);
    logger.setOptions(LOG_OPT_FLUSH);
    logger.addMessage(LOG_LEVEL_INFO, "one");
    logger.setBufferLines(10);
    EXPECT_EQ(logger.bufferLines(), 10);
    EXPECT_EQ(logger.linesUsed(), 0);
    EXPECT_EQ(lines(logPath), (Lines{kStart, "one"}));
}

TEST_F(LoggerTest, ResizingWithoutFileDropsBufferedLines) {
    logger.reset();
    logger.setStatus(1);
    logger.addMessage(LOG_LEVEL_INFO, "one");
    logger.addMessage(LOG_LEVEL_INFO, "two");
    logger.setBufferLines(6);
    EXPECT_EQ(logger.linesUsed(), 0);
    // Dropped lines do not come back when a file is opened later.
    ASSERT_EQ(logger.open(logPath.c_str(), false, LOG_OVERWRITE), LOG_OK);
    EXPECT_EQ(logger.close(), LOG_OK);
    EXPECT_EQ(lines(logPath), (Lines{kStart, kStop}));
}

// ---- The file buffer's wait ----

// A line put into a log file's buffer, as a write-out puts it.
void putLine(LogFile& file, const std::string& text) {
    const std::size_t bytes = lineBytes(text.c_str(), text.size());
    ASSERT_TRUE(file.makeRoomFor(bytes));
    file.stage(text.c_str(), text.size(), bytes);
    file.publishStaged();
}

// The steady clock as a test sets it, counting its readings.
struct TestClock {
    static uint32_t now;
    static int readings;
    static uint32_t read() {
        ++readings;
        return now;
    }
    explicit TestClock(uint32_t start) {
        now = start;
        readings = 0;
    }
};
uint32_t TestClock::now = 0;
int TestClock::readings = 0;

// Two write-outs, the clock reading `first` and then `later`: the first one's bytes wait from
// then on, and the second flushes them only when they have waited longer than a quarter
// second, also where the clock's 32 bits wrapped round in between.
TEST_F(LoggerTest, AWriteOutFlushesTheBytesThatWaitedLongerThanAQuarterSecond) {
    const struct {
        const char* what;
        uint32_t first;
        uint32_t later;
        bool flushed;
    } cases[] = {
        {"at once", 1000, 1000, false},
        {"a quarter second", 1000, 1250, false},
        {"a millisecond more", 1000, 1251, true},
        {"across the wrap, 96 ms", 0xFFFFFFF0u, 0x50, false},
        {"across the wrap, 272 ms", 0xFFFFFF00u, 0x10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogFile file;
        ASSERT_TRUE(openEmptied(file, logPath));
        TestClock clock(c.first);
        putLine(file, "first");
        EXPECT_TRUE(file.flushIfWaitedLong(&TestClock::read));
        putLine(file, "second");
        TestClock::now = c.later;
        EXPECT_TRUE(file.flushIfWaitedLong(&TestClock::read));
        EXPECT_EQ(lines(logPath), (c.flushed ? Lines{"first", "second"} : Lines{}));
        EXPECT_EQ(file.holdsBytes(), !c.flushed);
        EXPECT_EQ(TestClock::readings, 2);
    }
}

// The wait begins with the first byte held, not at a write-out that found the buffer empty
// (which reads no clock), and begins again after every flush (a frame's end, say), whatever
// waited before.
TEST_F(LoggerTest, TheWaitStartsWithTheBytesHeldAndAgainAfterEachFlush) {
    LogFile file;
    ASSERT_TRUE(openEmptied(file, logPath));
    TestClock clock(0);
    EXPECT_TRUE(file.flushIfWaitedLong(&TestClock::read));
    EXPECT_EQ(TestClock::readings, 0);
    const auto writeOut = [&](const char* line, uint32_t now) {
        putLine(file, line);
        TestClock::now = now;
        EXPECT_TRUE(file.flushIfWaitedLong(&TestClock::read)) << line;
    };
    writeOut("a", 300);
    writeOut("b", 500);
    EXPECT_EQ(lines(logPath), Lines{});
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(lines(logPath), (Lines{"a", "b"}));

    writeOut("c", 600);
    writeOut("d", 850);
    EXPECT_EQ(lines(logPath), (Lines{"a", "b"}));
    writeOut("e", 851);
    EXPECT_EQ(lines(logPath), (Lines{"a", "b", "c", "d", "e"}));
    EXPECT_FALSE(file.holdsBytes());
}

// Write-outs that come fast, as in a burst: past a wait's first eight, only every fourth reads
// the clock, and the flush comes at the first that does once the quarter second is past.
TEST_F(LoggerTest, PastAWaitsFirstEightWriteOutsEveryFourthReadsTheClock) {
    LogFile file;
    ASSERT_TRUE(openEmptied(file, logPath));
    TestClock clock(0);
    Lines written;
    for (int i = 1; i <= 12; ++i) {
        const std::string line = "line " + std::to_string(i);
        putLine(file, line);
        written.push_back(line);
        if (i == 9) TestClock::now = 1000;
        EXPECT_TRUE(file.flushIfWaitedLong(&TestClock::read)) << line;
        EXPECT_EQ(lines(logPath), (i < 12 ? Lines{} : written)) << line;
    }
    EXPECT_EQ(TestClock::readings, 9);
}

// ---- Opening, reopening and closing ----

TEST_F(LoggerTest, OverwriteEmptiesTheFileAndAppendAddsABlock) {
    std::ofstream(logPath) << "old line\n";
    create(logger, logPath, LOG_OVERWRITE);
    EXPECT_EQ(readFile(logPath), "");  // emptied although the marker still waits in the buffer
    EXPECT_EQ(logger.linesUsed(), 1);
    logger.addMessage(LOG_LEVEL_INFO, "first run");
    EXPECT_EQ(logger.closeAndReleaseBuffer(), LOG_OK);

    Logger second;
    create(second, logPath, LOG_APPEND);
    second.addMessage(LOG_LEVEL_INFO, "second run");
    EXPECT_EQ(second.closeAndReleaseBuffer(), LOG_OK);

    EXPECT_EQ(lines(logPath), (Lines{kStart, "first run", kStop, kStart, "second run", kStop}));
}

TEST_F(LoggerTest, OpenRefusals) {
    create(logger, logPath);
    EXPECT_EQ(logger.open(otherPath.c_str(), false, 3), LOG_INVALID_MODE);
    EXPECT_STREQ(logger.scriptName().c_str(), otherPath.c_str());

    EXPECT_EQ(logger.open("", false, LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.scriptName().c_str(), otherPath.c_str());
    EXPECT_EQ(logger.open(nullptr, false, LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.scriptName().c_str(), otherPath.c_str());

    Logger unnamed;
    EXPECT_EQ(unnamed.create(nullptr, LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_EQ(unnamed.create("", LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_FALSE(unnamed.hasFile());
}

// With no engine to resolve it (the editor's process, an engine before AGS 3.6.1), a name with
// a location token cannot be opened: the logger is left as with any such name.
TEST_F(LoggerTest, ALocationTokenWithoutAnEngineOpensNothing) {
    const char* const name = "$SAVEGAMEDIR$/game.log";
    EXPECT_EQ(Logger().create(name, LOG_OVERWRITE), LOG_SYS_ERROR);
    create(logger, logPath);
    EXPECT_EQ(logger.reopen(name, LOG_APPEND), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.scriptName().c_str(), name);
    EXPECT_FALSE(logger.hasFile());
    EXPECT_EQ(lines(logPath), (Lines{kStart, kStop}));
}

TEST_F(LoggerTest, ReopenToAnUnopenablePathLeavesTheLoggerWithoutFile) {
    create(logger, logPath);
    logger.addMessage(LOG_LEVEL_INFO, "one");
    EXPECT_EQ(logger.reopen(missingPath.c_str(), LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.scriptName().c_str(), missingPath.c_str());
    EXPECT_FALSE(logger.hasFile());
    EXPECT_EQ(logger.status(), 1);
    EXPECT_EQ(lines(logPath), (Lines{kStart, "one", kStop}));

    // Without a file nothing can be closed, and what is buffered stays.
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "two"), LOG_OK);
    EXPECT_EQ(logger.close(), LOG_SYS_ERROR);
    EXPECT_EQ(logger.closeAndReleaseBuffer(), LOG_SYS_ERROR);
    EXPECT_EQ(buffered(logger), Lines{"two"});
    EXPECT_TRUE(logger.lines().exists());
}

// Lines kept while the logger had no file belong after the new file's start marker.
TEST_F(LoggerTest, ReopenAfterLosingTheFileStartsWithTheMarkerThenTheKeptLines) {
    const struct {
        int messages;
        Lines kept;
    } cases[] = {
        {2, {"m1", "m2"}},
        {3, {"m1", "m2", "m3"}},
        {4, {"m1", "m2", "m3", "m4"}},
        {5, {"m1", "m2", "m3", "m4"}},  // the fifth finds the buffer full and is dropped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.messages);
        const EngineSink engine;
        Logger lost;
        create(lost, logPath);
        lost.setOptions(LOG_OPT_ENGINE);
        ASSERT_EQ(lost.reopen(missingPath.c_str(), LOG_OVERWRITE), LOG_SYS_ERROR);
        for (int i = 1; i <= c.messages; ++i) {
            const int32_t expected = i < 4 ? LOG_OK : LOG_SYS_ERROR;
            EXPECT_EQ(lost.addMessage(LOG_LEVEL_INFO, ("m" + std::to_string(i)).c_str()), expected);
            EXPECT_LE(lost.linesUsed(), lost.bufferLines());
        }
        EXPECT_EQ(lost.reopen(otherPath.c_str(), LOG_OVERWRITE), LOG_OK);
        EXPECT_EQ(lost.close(), LOG_OK);
        Lines expected{kStart};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.push_back(kStop);
        EXPECT_EQ(lines(otherPath), expected);

        // The engine gets each line recorded with the option as its file gets it: the first
        // file's stop marker (its start marker came before the option), then the new file's
        // lines in the file's order; the dropped message not at all.
        Handed handed{{kMarkerLevel, kStop}, {kMarkerLevel, kStart}};
        for (const std::string& line : c.kept) handed.emplace_back(LOG_LEVEL_INFO, line);
        handed.emplace_back(kMarkerLevel, kStop);
        EXPECT_EQ(engine.handed(), handed);
    }
}

// As in the editor, which starts no engine: the lines go to the file alone.
TEST_F(LoggerTest, WithNoEngineLinesGoToTheFileAlone) {
    create(logger, logPath);
    logger.setOptions(LOG_OPT_ENGINE | LOG_OPT_LEVEL);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_WARN, "alone"), LOG_OK);
    EXPECT_EQ(logger.close(), LOG_OK);
    EXPECT_EQ(lines(logPath), (Lines{kStart, "WARN alone", kStop}));
}

// A refused prefix must not clear the one in use. This works on a logger that has not been opened,
// so setting a prefix needs no file.
TEST_F(LoggerTest, EmptyPrefixIsRefusedAndTheOldOneKept) {
    EXPECT_EQ(logger.setPrefixText("Room1"), LOG_OK);
    EXPECT_EQ(logger.setPrefixText(""), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.prefix().c_str(), "Room1");
    EXPECT_EQ(logger.setPrefixText(nullptr), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.prefix().c_str(), "Room1");
}

// ---- Write failures ----

// Windows has no device that fails every write: these need /dev/full.
#ifndef _WIN32

// A logger on /dev/full whose buffer holds: the start marker, "one" with a short prefix,
// then "two" and "three" with a long one. The fourth stored line writes the buffer out, which
// fails at "two".
class LoggerWriteFailure : public LoggerTest {
  protected:
    // The start marker and "s one" are short enough to wait in the file's own buffer, so handing
    // them over succeeds. A line with the long prefix does not fit there and forces a real write,
    // which the device refuses.
    void SetUp() override {
        create(logger, kFullDisk);
        logger.setOptions(LOG_OPT_PREFIX);
        logger.setPrefixText("s");
        ASSERT_EQ(logger.addMessage(LOG_LEVEL_INFO, "one"), LOG_OK);
        logger.setPrefixText(kLongPrefix.c_str());
        ASSERT_EQ(logger.addMessage(LOG_LEVEL_INFO, "two"), LOG_OK);
        // The result is stored and not asserted, because the failure is the situation these tests
        // start from and one of them checks its code.
        failedWriteOut = logger.addMessage(LOG_LEVEL_INFO, "three");
    }

    int32_t failedWriteOut = LOG_OK;
    // The composed forms of the two lines that stay behind: the prefix, a blank, then the text.
    const std::string two = kLongPrefix + " two";
    const std::string three = kLongPrefix + " three";
};

// Lines leave the buffer one by one as the file accepts them, not as a block. Of the four, the
// first two are gone and the two that were not accepted keep their order.
TEST_F(LoggerWriteFailure, WrittenLinesLeaveTheBufferAndTheRestStayInOrder) {
    EXPECT_EQ(failedWriteOut, LOG_SYS_ERROR);
    EXPECT_EQ(buffered(logger), (Lines{two, three}));
}

TEST_F(LoggerWriteFailure, LaterWriteOutNeverWritesALineTwice) {
    // Point the open file elsewhere without closing the logger, so its buffer is kept.
    ASSERT_TRUE(logger.redirectTo(logPath.c_str()));
    logger.setPrefixText("s");
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "four"), LOG_OK);
    EXPECT_EQ(logger.moveLinesToFileBuffer(), LOG_OK);
    EXPECT_EQ(logger.linesUsed(), 0);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "five"), LOG_OK);
    EXPECT_EQ(logger.close(), LOG_OK);
    EXPECT_EQ(lines(logPath), (Lines{two, three, "s four", "s five", kStop}));
}

// The lines the old file refused are given up, which the reopening reports; the new file is
// open all the same.
TEST_F(LoggerWriteFailure, ReopeningDoesNotCarryTheOldFilesLinesOver) {
    EXPECT_EQ(logger.reopen(logPath.c_str(), LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_TRUE(logger.hasFile());
    EXPECT_EQ(logger.close(), LOG_OK);
    EXPECT_EQ(lines(logPath), (Lines{kStart, kStop}));
}

// The same logger with a buffer that is still full after its write-out failed at the first
// line: every buffered line is longer than the file's own buffer.
class LoggerFullAfterFailure : public LoggerTest {
  protected:
    // All four places have to hold long lines, so that the write-out fails at the very first and
    // removes none.
    void SetUp() override {
        create(logger, kFullDisk);
        // The size does not change, but setting it still writes out what is waiting. Otherwise the
        // marker would take one place and "c" would already fill the buffer.
        logger.setBufferLines(4);  // moves the start marker to the file's buffer
        logger.setOptions(LOG_OPT_PREFIX);
        logger.setPrefixText(kLongPrefix.c_str());
        for (const char* text : {"a", "b", "c"}) {
            ASSERT_EQ(logger.addMessage(LOG_LEVEL_INFO, text), LOG_OK);
        }
        // The fourth line is stored before the write-out fails, so "d" is kept in spite of the
        // error code.
        ASSERT_EQ(logger.addMessage(LOG_LEVEL_INFO, "d"), LOG_SYS_ERROR);
        ASSERT_EQ(logger.linesUsed(), 4);
    }

    // The four lines in the order they were stored, which is also the order in which a later
    // successful write-out must put them in the file.
    Lines kept() const {
        Lines result;
        for (const char* text : {"a", "b", "c", "d"}) result.push_back(kLongPrefix + " " + text);
        return result;
    }
};

// A message that meets a full buffer makes the logger try the write-out again first. While that
// keeps failing there is no place for the message, so repeated calls neither grow the buffer nor
// push out older lines.
TEST_F(LoggerFullAfterFailure, MessageIsDroppedWhenTheRetryFailsToo) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "e"), LOG_SYS_ERROR);
        EXPECT_EQ(logger.linesUsed(), logger.bufferLines());
    }
    EXPECT_EQ(buffered(logger), kept());
}

TEST_F(LoggerFullAfterFailure, MessageIsStoredWhenTheRetrySucceeds) {
    ASSERT_TRUE(logger.redirectTo(logPath.c_str()));
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, "e"), LOG_OK);
    EXPECT_EQ(buffered(logger), Lines{kLongPrefix + " e"});
    EXPECT_EQ(logger.close(), LOG_OK);
    Lines expected = kept();
    expected.push_back(kLongPrefix + " e");
    expected.push_back(kStop);
    EXPECT_EQ(lines(logPath), expected);
}

TEST_F(LoggerFullAfterFailure, StopMarkerRetriesTheWriteOutFirst) {
    ASSERT_TRUE(logger.redirectTo(logPath.c_str()));
    EXPECT_EQ(logger.close(), LOG_OK);
    Lines expected = kept();
    expected.push_back(kStop);
    EXPECT_EQ(lines(logPath), expected);
}

// The file is closed all the same, and the lost lines are reported.
TEST_F(LoggerFullAfterFailure, StopMarkerIsDroppedWhenTheRetryFails) {
    EXPECT_EQ(logger.close(), LOG_SYS_ERROR);
    EXPECT_EQ(logger.linesUsed(), 0);
    EXPECT_FALSE(logger.hasFile());
}

#endif  // _WIN32

// ---- Shared files ----

// Each write goes to the file's end, so neither logger overwrites the other's lines.
TEST_F(LoggerTest, TwoLoggersOnOneFileKeepEveryLineWhole) {
    const struct {
        int32_t first;
        int32_t second;
    } modes[] = {
        {LOG_OVERWRITE, LOG_OVERWRITE}, {LOG_OVERWRITE, LOG_APPEND}, {LOG_APPEND, LOG_OVERWRITE}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.first * 10 + m.second);
        // Each round on a file of its own: what an earlier round left is no one's now.
        std::filesystem::remove(logPath);
        Logger a;
        Logger b;
        create(a, logPath, m.first);
        create(b, logPath, m.second);
        a.setOptions(LOG_OPT_FLUSH);
        b.setOptions(LOG_OPT_FLUSH);
        Lines fromA{kStart};
        Lines fromB{kStart};
        for (int i = 0; i < 7; ++i) {
            fromA.push_back("a" + std::to_string(i));
            fromB.push_back("the other logger's somewhat longer line " + std::to_string(i));
            a.addMessage(LOG_LEVEL_INFO, fromA.back().c_str());
            b.addMessage(LOG_LEVEL_INFO, fromB.back().c_str());
        }
        ASSERT_EQ(a.closeAndReleaseBuffer(), LOG_OK);
        ASSERT_EQ(b.closeAndReleaseBuffer(), LOG_OK);
        fromA.push_back(kStop);
        fromB.push_back(kStop);

        // Sort the file by author: each logger's messages appear whole, once and in order.
        Lines seenA;
        Lines seenB;
        Lines markers;
        const Lines file = lines(logPath);
        for (const std::string& line : file) {
            if (line == kStart || line == kStop) {
                markers.push_back(line);
            } else {
                (line[0] == 'a' ? seenA : seenB).push_back(line);
            }
        }
        EXPECT_EQ(seenA, Lines(fromA.begin() + 1, fromA.end() - 1));
        EXPECT_EQ(seenB, Lines(fromB.begin() + 1, fromB.end() - 1));
        EXPECT_EQ(markers, (Lines{kStart, kStart, kStop, kStop}));
        EXPECT_EQ(file.size(), fromA.size() + fromB.size());
    }
}

// ---- Null texts ----

TEST_F(LoggerTest, NullTextsCountAsEmpty) {
    create(logger, logPath);
    EXPECT_EQ(logger.open(nullptr, false, LOG_APPEND), LOG_SYS_ERROR);
    EXPECT_EQ(logger.setPrefixText(nullptr), LOG_SYS_ERROR);
    EXPECT_EQ(logger.addMessage(LOG_LEVEL_INFO, nullptr), LOG_OK);
    EXPECT_EQ(buffered(logger), (Lines{kStart, ""}));
    EXPECT_EQ(logger.reopen(nullptr, LOG_APPEND), LOG_SYS_ERROR);
    EXPECT_STREQ(logger.scriptName().c_str(), logPath.c_str());
}

// ---- Reasons of the plugin's own ----

// A resolver that asks an engine which has no path for the name.
std::size_t answersNoPath(const char*, char*, std::size_t) {
    return 0;
}

// Each failure whose cause is the plugin's own, not the system's, leaves its reason in the
// words that cause is told in, naming the file as the script named it.
TEST(Reasons, EachCauseOfThePluginsOwnIsToldInItsWords) {
    const struct {
        const char* name;
        LocationResolver resolver;
        int32_t engineInterface;  // of the engine that started the module, 0 for none
        const char* reason;
    } rows[] = {
        {"$SAVEGAMEDIR$/game.log", nullptr, 0,
         "$SAVEGAMEDIR$/game.log: no engine is there to resolve $SAVEGAMEDIR$"},
        {"$APPDATADIR$game.log", nullptr, 26,
         "$APPDATADIR$game.log: this engine cannot resolve $APPDATADIR$ (interface 26)"},
        {"$INSTALLDIR$/game.log", &answersNoPath, 30,
         "$INSTALLDIR$/game.log: the engine gave no path for $INSTALLDIR$"},
        {"", nullptr, 0, ": the name is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        setLocationResolver(row.resolver, row.engineInterface);
        Logger logger;
        EXPECT_EQ(logger.create(row.name, LOG_OVERWRITE), LOG_SYS_ERROR);
        EXPECT_STREQ(lastReason(), row.reason);
        EXPECT_FALSE(logger.hasFile());
    }
    setLocationResolver(nullptr);

    // A logger whose file never opened, with no failure of its own known: a call that needs
    // the file says no more than that.
    Logger never;
    never.reset();
    ASSERT_TRUE(never.nameBeforeOpening("lost.log"));
    EXPECT_EQ(never.moveLinesToFileBuffer(), LOG_SYS_ERROR);
    EXPECT_STREQ(lastReason(), "lost.log: the logger has no file");
}

}  // namespace
}  // namespace quillet
