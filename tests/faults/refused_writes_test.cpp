// Writes the system refuses: a file size limit reached in the middle of a line (the system
// takes part of it, then nothing: that part is taken back off the file), and a device that
// refuses every byte. Each call answers exactly what happened to its line, and once the file
// takes bytes again every line that was answered LOG_OK is in it exactly once, whole and in
// order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_plugin.h"
#include "logger/log_constants.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using faults::Plugin;
using test_support::kFullDisk;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::TempDir;
using Lines = std::vector<std::string>;

// Line `number` as logged: 99 bytes, 100 in the file.
constexpr std::size_t kLineBytes = 100;
std::string line(int number) {
    char start[16];
    std::snprintf(start, sizeof start, "line %03d ", number);
    return start + std::string(kLineBytes - 1 - 9, 'x');
}

// The number of a whole logged line, or 0 for anything else (a cut or spliced line).
int numberOf(const std::string& text) {
    int number = 0;
    if (text.size() != kLineBytes - 1 || std::sscanf(text.c_str(), "line %3d ", &number) != 1) {
        return 0;
    }
    return text == line(number) ? number : 0;
}

// For the process, while it lives: files may grow to `bytes` only, and a write past that is
// refused (SIGXFSZ, which would end the process, is ignored meanwhile).
class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &original_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        lift();
        signal(SIGXFSZ, previous_);
    }
    void set(uintmax_t bytes) {
        rlimit limit = original_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &original_); }

  private:
    rlimit original_{};
    void (*previous_)(int) = SIG_DFL;
};

class RefusedWrites : public ::testing::Test {
  protected:
    // Logs line `number` and notes what the call answered.
    int32_t log(int number) {
        const int32_t result = plugin.call("log", LOG_LEVEL_INFO, "%s", line(number).c_str());
        answers.resize(static_cast<std::size_t>(number));
        answers.back() = result;
        return result;
    }

    // The file once the logger is gone: the markers, and whole logged lines in the order
    // logged, none twice; every line answered LOG_OK among them. Answers their numbers.
    std::vector<int> expectEveryAcceptedLineOnce() {
        const Lines file = lines(path);
        std::vector<int> numbers;
        EXPECT_GE(file.size(), 2u);
        if (file.size() < 2) return numbers;
        EXPECT_EQ(file.front(), kStart);
        EXPECT_EQ(file.back(), kStop);
        for (std::size_t i = 1; i + 1 < file.size(); ++i) {
            const int number = numberOf(file[i]);
            EXPECT_NE(number, 0) << "line " << i + 1
                                 << " of the file is cut or spliced: " << file[i];
            if (!numbers.empty()) {
                EXPECT_GT(number, numbers.back()) << "line " << i + 1 << " of the file";
            }
            numbers.push_back(number);
        }
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] != LOG_OK) continue;
            const int number = static_cast<int>(i) + 1;
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), number), numbers.end())
                << "line " << number << " was answered LOG_OK but is not in the file";
        }
        return numbers;
    }

    TempDir dir;
    const std::string path = dir.path("limited.log");
    Plugin plugin;
    FileSizeLimit limit;
    std::vector<int32_t> answers;  // of line n at n - 1
};

// With LOG_OPT_FLUSH and a buffer of one line, each call hands its line to the system at once,
// so the limit falls inside line 11 and every call from there answers LOG_SYS_ERROR: the half
// of line 11 the system took is cut off the file again, so that it ends with line 10, whole;
// the lines that still find room wait in the file's buffer (line 11 first), the others are
// dropped. Once the limit is lifted the next write-out sends what waited.
TEST_F(RefusedWrites, WithFlushEveryCallThatMeetsTheLimitIsRefusedAndLine11WaitsWhole) {
    ASSERT_EQ(plugin.call("createLogger", path, LOG_OVERWRITE), LOG_ID_START);
    ASSERT_EQ(plugin.call("setLoggerOptions", LOG_OPT_FLUSH), LOG_OK);
    ASSERT_EQ(plugin.call("setLoggerBufferSize", 1), LOG_OK);
    for (int i = 1; i <= 10; ++i) ASSERT_EQ(log(i), LOG_OK) << i;
    const uintmax_t written = std::filesystem::file_size(path);
    ASSERT_EQ(written, kStart.size() + 1 + 10 * kLineBytes);

    limit.set(written + kLineBytes / 2);
    // Far more than the file's buffer holds, so that the last ones are dropped.
    for (int i = 11; i <= 200; ++i) EXPECT_EQ(log(i), LOG_SYS_ERROR) << i;
    EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDisk"), LOG_SYS_ERROR);
    EXPECT_EQ(std::filesystem::file_size(path), written) << "line 11's first half is left";

    limit.lift();
    for (int i = 201; i <= 205; ++i) EXPECT_EQ(log(i), LOG_OK) << i;
    EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);

    // 1 to 10, then the refused lines that found room, from 11 on without a gap, then the rest.
    const std::vector<int> numbers = expectEveryAcceptedLineOnce();
    ASSERT_GE(numbers.size(), 16u);
    std::size_t i = 0;
    while (i < numbers.size() && numbers[i] == static_cast<int>(i) + 1) ++i;
    EXPECT_GT(i, 10u) << "line 11 is missing";
    EXPECT_LT(i, 190u) << "no refused line was dropped: is the limit there?";
    EXPECT_EQ(std::vector<int>(numbers.begin() + static_cast<std::ptrdiff_t>(i), numbers.end()),
              (std::vector<int>{201, 202, 203, 204, 205}));
}

// As a game logs by default, with a buffer of 20 lines and no LOG_OPT_FLUSH: lines reach the
// system when the file's buffer is full, and the limit falls inside the first lot.
TEST_F(RefusedWrites, WithoutFlushOnlyTheWriteOutsThatMeetTheLimitAreRefused) {
    ASSERT_EQ(plugin.call("createLogger", path, LOG_OVERWRITE), LOG_ID_START);
    // Moves the start marker on: every 20th line fills the buffer and writes it out.
    ASSERT_EQ(plugin.call("setLoggerBufferSize", 20), LOG_OK);
    limit.set(50 * kLineBytes + 50);
    int refused = 0;
    for (int i = 1; i <= 300; ++i) {
        const int32_t result = log(i);
        EXPECT_TRUE(result == LOG_OK || result == LOG_SYS_ERROR) << i << ": " << result;
        refused += result == LOG_SYS_ERROR;
        // A call that only stores its line cannot meet the limit.
        if (result == LOG_SYS_ERROR && refused == 1) {
            EXPECT_EQ(i % 20, 0) << "the first refusal came from a call without a write-out";
        }
    }
    EXPECT_GT(refused, 0);
    limit.lift();
    for (int i = 301; i <= 340; ++i) EXPECT_EQ(log(i), LOG_OK) << i;
    EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);
    expectEveryAcceptedLineOnce();
}

// A device that refuses every byte. With LOG_OPT_FLUSH every write-out is refused; the calls in
// between store their lines, which wait in the plugin's buffers. Deleting the logger gives
// them up, which the call reports, and the logger is gone all the same.
TEST(RefusedWritesOnAFullDevice, EveryWriteOutIsRefusedAndDeletingReportsTheLoss) {
    const struct {
        int32_t bufferLines;
        std::vector<int32_t> answers;  // of messages 1, 2, ...
    } cases[] = {
        {1, {LOG_SYS_ERROR, LOG_SYS_ERROR, LOG_SYS_ERROR}},
        {4, {LOG_OK, LOG_OK, LOG_OK, LOG_SYS_ERROR, LOG_OK, LOG_OK, LOG_OK, LOG_SYS_ERROR}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bufferLines);
        Plugin plugin;
        ASSERT_EQ(plugin.call("createLogger", kFullDisk, LOG_APPEND), LOG_ID_START);
        // Moves the start marker to the file's buffer, which holds it; the buffer is empty.
        ASSERT_EQ(plugin.call("setLoggerBufferSize", c.bufferLines), LOG_OK);
        ASSERT_EQ(plugin.call("setLoggerOptions", LOG_OPT_FLUSH), LOG_OK);
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, "message"), c.answers[i]) << i + 1;
        }
        EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDisk"), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("deleteLogger"), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("getLoggerIdByName", kFullDisk), LOG_NOT_FOUND);
    }
}

// Moving away from a file that refuses, or deleting every logger with one such among them:
// the refused lines are given up and reported, and everything else goes on as usual.
TEST(RefusedWritesOnAFullDevice, MovingAndDeletingAllReportTheLossAndCarryOn) {
    TempDir dir;
    const std::string moved = dir.path("moved.log");
    const std::string good = dir.path("good.log");
    Plugin plugin;
    ASSERT_EQ(plugin.call("createLogger", kFullDisk, LOG_APPEND), 1);
    ASSERT_EQ(plugin.call("createLogger", good, LOG_OVERWRITE), 2);
    ASSERT_EQ(plugin.call("setLoggerOptionsAll", LOG_OPT_FLUSH), LOG_OK);
    EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDiskById", 1), LOG_SYS_ERROR);
    EXPECT_EQ(plugin.call("changeLoggerLogFileById", 1, moved, LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_EQ(plugin.call("logById", 1, LOG_LEVEL_INFO, "after the move"), LOG_OK);
    EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDiskById", 1), LOG_OK);
    EXPECT_EQ(lines(moved), (Lines{kStart, "after the move"}));

    EXPECT_EQ(plugin.call("changeLoggerLogFileById", 1, kFullDisk, LOG_APPEND), LOG_OK);
    EXPECT_EQ(plugin.call("logAll", LOG_LEVEL_INFO, "to both"), LOG_OK);
    EXPECT_EQ(plugin.call("deleteLoggerAll"), LOG_SYS_ERROR);
    EXPECT_EQ(plugin.call("getActiveLoggerId"), LOG_NOT_FOUND);
    EXPECT_EQ(plugin.call("deleteLoggerAll"), LOG_NOT_FOUND);  // none left
    EXPECT_EQ(lines(moved), (Lines{kStart, "after the move", kStop}));
    EXPECT_EQ(lines(good), (Lines{kStart, "to both", kStop}));
}

}  // namespace
}  // namespace quillet
