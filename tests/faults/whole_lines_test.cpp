// Every write the plugin makes to a log file ends at the end of a line, so that no line is ever
// split across two writes (where another logger's or program's bytes could come between) while
// the system takes all it is given: lines of every length, the longest far longer than the
// file's own buffer, through buffers of every size, with and without LOG_OPT_FLUSH.
//
// And when the system is unsteady, interrupted by a signal before it takes anything (EINTR)
// and taking only a part of what it is given, each line still arrives once and whole, and
// every call answers as it would have.
//
// This program exports its own write, which the plugin's calls reach (as the allocation tests
// reach its malloc); it notes each write to a file other than the standard ones, or makes it
// unsteady, then hands it on to the system.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_plugin.h"
#include "logger/log_constants.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace {

struct NotedWrite {
    std::size_t bytes;
    bool endsALine;
    bool takenWhole;
};
constexpr std::size_t kMostWrites = 1 << 16;
NotedWrite notedWrites[kMostWrites];
std::atomic<std::size_t> writesNoted{0};
std::atomic<bool> noting{false};

// While set, every other write to a log file is interrupted before it takes anything, and
// the others take only their first half (at least a byte): each hand-over the plugin makes
// meets both.
std::atomic<bool> unsteady{false};
std::atomic<std::size_t> unsteadyWrites{0};

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int file, const void* bytes,
                                                                size_t length) {
    if (unsteady && file > STDERR_FILENO) {
        if (unsteadyWrites++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        length -= length / 2;
    }
    const ssize_t taken = syscall(SYS_write, file, bytes, length);
    if (noting && file > STDERR_FILENO && writesNoted < kMostWrites) {
        const char* text = static_cast<const char*>(bytes);
        notedWrites[writesNoted++] = {length, length > 0 && text[length - 1] == '\n',
                                      taken == static_cast<ssize_t>(length)};
    }
    return taken;
}

namespace quillet {
namespace {

using faults::Plugin;
using test_support::kLongPrefix;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::TempDir;

// A message of `length` bytes that says which it is.
std::string message(int number, std::size_t length) {
    std::string text = std::to_string(number) + " ";
    text.resize(length, 'm');
    return text;
}

// Lengths from 0 to 2047 in an order that leaves every part of a buffer at a line's end.
class Lengths {
  public:
    std::size_t next() {
        length_ = (length_ * 1103515245u + 12345u) % 2048u;
        return length_;
    }

  private:
    uint32_t length_ = 1;
};

TEST(WholeLines, EveryWriteToALogFileEndsALine) {
    TempDir dir;
    Plugin plugin;
    ASSERT_TRUE(plugin.started());
    const struct {
        int32_t bufferLines;
        int32_t options;
        std::size_t prefixLength;
    } loggers[] = {
        {1, LOG_OPT_NONE, 0},
        {4, LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_LEVEL | LOG_OPT_PREFIX, 5},
        {20, LOG_OPT_PREFIX, 3000},
        {3, LOG_OPT_PREFIX | LOG_OPT_FLUSH, 3000},
        // Each line about 2.5 times the file's buffer.
        {7, LOG_OPT_PREFIX, 20000},
        {20, LOG_OPT_FLUSH, 0},
    };
    noting = true;
    std::vector<std::string> files;
    for (const auto& l : loggers) {
        files.push_back(dir.path("log" + std::to_string(files.size()) + ".log"));
        const int32_t id = plugin.call("createLogger", files.back(), LOG_OVERWRITE);
        ASSERT_GE(id, LOG_ID_START);
        EXPECT_EQ(plugin.call("setLoggerBufferSizeById", id, l.bufferLines), LOG_OK);
        EXPECT_EQ(plugin.call("setLoggerOptionsById", id, l.options), LOG_OK);
        if (l.prefixLength > 0) {
            EXPECT_EQ(plugin.call("setLoggerPrefixById", id, std::string(l.prefixLength, 'p')),
                      LOG_OK);
        }
    }
    Lengths lengths;
    for (int i = 0; i < 3000; ++i) {
        const int32_t id = LOG_ID_START + i % static_cast<int32_t>(std::size(loggers));
        const std::string text = message(i, lengths.next());
        EXPECT_EQ(plugin.call("logById", id, LOG_LEVEL_INFO, "%s", text.c_str()), LOG_OK) << i;
        if (i % 97 == 0) {
            EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDiskById", id), LOG_OK);
        }
        if (i % 301 == 0) {
            files.push_back(dir.path("log" + std::to_string(files.size()) + ".log"));
            EXPECT_EQ(plugin.call("changeLoggerLogFileById", id, files.back(), LOG_OVERWRITE),
                      LOG_OK);
        }
    }
    EXPECT_EQ(plugin.call("deleteLoggerAll"), LOG_OK);
    noting = false;

    ASSERT_LT(writesNoted, kMostWrites);
    std::uintmax_t written = 0;
    std::size_t splitting = 0;
    for (std::size_t i = 0; i < writesNoted; ++i) {
        const NotedWrite& noted = notedWrites[i];
        ASSERT_TRUE(noted.takenWhole) << "write " << i << " was refused: nothing should be";
        written += noted.bytes;
        splitting += !noted.endsALine;
    }
    EXPECT_EQ(splitting, 0u) << "of " << writesNoted << " writes";
    std::uintmax_t inFiles = 0;
    for (const std::string& file : files) inFiles += std::filesystem::file_size(file);
    EXPECT_EQ(written, inFiles) << "the log files were written by other calls than write";
}

// Where the lines of a file first depart from those expected, in a few words (the lines may be
// long); empty when they are the same.
std::string firstDifference(const std::vector<std::string>& file,
                            const std::vector<std::string>& expected) {
    const auto shown = [](const std::string& line) {
        return "\"" + line.substr(0, 40) + (line.size() > 40 ? "...\"" : "\"") + " (" +
               std::to_string(line.size()) + " bytes)";
    };
    for (std::size_t i = 0; i < file.size() || i < expected.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + " ";
        if (i >= file.size()) return where + "missing, expected " + shown(expected[i]);
        if (i >= expected.size()) return where + "is one too many: " + shown(file[i]);
        if (file[i] != expected[i])
            return where + "is " + shown(file[i]) + ", expected " + shown(expected[i]);
    }
    return "";
}

// The unsteady system for one test's while.
class UnsteadyWrites {
  public:
    UnsteadyWrites() {
        unsteadyWrites = 0;
        unsteady = true;
    }
    ~UnsteadyWrites() { unsteady = false; }
    UnsteadyWrites(const UnsteadyWrites&) = delete;
    UnsteadyWrites& operator=(const UnsteadyWrites&) = delete;
};

TEST(WholeLines, EachLineArrivesOnceAndWholeThoughWritesAreInterruptedOrTakenInParts) {
    TempDir dir;
    Plugin plugin;
    ASSERT_TRUE(plugin.started());
    const UnsteadyWrites unsteadySystem;
    const struct {
        int32_t bufferLines;
        int32_t options;
        std::string prefix;
    } loggers[] = {
        {1, LOG_OPT_NONE, ""},
        {4, LOG_OPT_PREFIX, "Room1"},
        // Lines longer than the file's own buffer, handed over a part at a time.
        {3, LOG_OPT_PREFIX, kLongPrefix},
        {20, LOG_OPT_PREFIX | LOG_OPT_FLUSH, kLongPrefix},
        {7, LOG_OPT_FLUSH, ""},
    };
    std::vector<std::vector<std::string>> expected;
    for (const auto& l : loggers) {
        const std::string file = dir.path("log" + std::to_string(expected.size()) + ".log");
        const int32_t id = plugin.call("createLogger", file, LOG_OVERWRITE);
        ASSERT_EQ(id, LOG_ID_START + static_cast<int32_t>(expected.size()));
        EXPECT_EQ(plugin.call("setLoggerBufferSizeById", id, l.bufferLines), LOG_OK);
        EXPECT_EQ(plugin.call("setLoggerOptionsById", id, l.options), LOG_OK);
        if (!l.prefix.empty()) {
            EXPECT_EQ(plugin.call("setLoggerPrefixById", id, l.prefix), LOG_OK);
        }
        expected.push_back({kStart});
    }
    Lengths lengths;
    for (int i = 0; i < 600; ++i) {
        const std::size_t which = static_cast<std::size_t>(i) % std::size(loggers);
        const int32_t id = LOG_ID_START + static_cast<int32_t>(which);
        const std::string text = message(i, lengths.next());
        ASSERT_EQ(plugin.call("logById", id, LOG_LEVEL_INFO, "%s", text.c_str()), LOG_OK) << i;
        const std::string& prefix = loggers[which].prefix;
        expected[which].push_back(prefix.empty() ? text : prefix + " " + text);
        if (i % 97 == 0) {
            ASSERT_EQ(plugin.call("forceLoggerBufferWriteToDiskById", id), LOG_OK) << i;
        }
    }
    EXPECT_EQ(plugin.call("deleteLoggerAll"), LOG_OK);
    EXPECT_GT(unsteadyWrites, 0u) << "the plugin's writes never came here";

    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i].push_back(kStop);
        const std::string file = dir.path("log" + std::to_string(i) + ".log");
        EXPECT_EQ(firstDifference(lines(file), expected[i]), "") << file;
    }
}

}  // namespace
}  // namespace quillet
