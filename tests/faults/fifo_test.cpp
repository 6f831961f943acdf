// A named pipe as a log file, through the loaded plugin: opening one that no one reads is
// refused at once rather than waited on; one with a reader is written as any file; a full pipe
// refuses writes rather than make the game wait for its reader, and every line answered LOG_OK
// still arrives, whole and in order, once the reader catches up; a reader that goes away ends
// nothing but the lines (no SIGPIPE).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_plugin.h"
#include "logger/log_constants.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using faults::Plugin;
using test_support::kStart;
using test_support::kStop;
using test_support::TempDir;
using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Everything that can be read from `reader` now, without waiting.
std::string drain(int reader) {
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;) got.append(chunk, n);
    return got;
}

Lines linesOf(const std::string& text) {
    Lines result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Should the plugin wait on the FIFO after all, a reader comes after a few seconds and reads
// whatever is written, so that the test fails instead of hanging. `rescued()` says whether it
// had to.
class Rescue {
  public:
    explicit Rescue(const std::string& fifo)
        : thread_([this, fifo] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (done_.wait_for(lock, std::chrono::seconds(5), [this] { return finished_; })) {
                  return;
              }
              rescued_ = true;
              const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
              while (!done_.wait_for(lock, std::chrono::milliseconds(10),
                                     [this] { return finished_; })) {
                  drain(reader);
              }
              close(reader);
          }) {}
    ~Rescue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    bool rescued() const { return rescued_; }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

class Fifo : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }

    TempDir dir;
    const std::string path = dir.path("fifo");
    Plugin plugin;
};

TEST_F(Fifo, WithoutAReaderOpeningIsRefusedAtOnce) {
    ASSERT_EQ(plugin.call("createLogger", dir.path("game.log"), LOG_OVERWRITE), LOG_ID_START);
    for (int32_t mode : {LOG_OVERWRITE, LOG_APPEND}) {
        SCOPED_TRACE(mode);
        const Rescue rescue(path);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(plugin.call("createLogger", path, mode), LOG_SYS_ERROR);
        EXPECT_EQ(plugin.call("changeLoggerLogFile", path, mode), LOG_SYS_ERROR);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(rescue.rescued()) << "the plugin waited for a reader";
        EXPECT_EQ(plugin.call("changeLoggerLogFile", dir.path("game.log"), LOG_APPEND), LOG_OK);
    }
}

TEST_F(Fifo, WithAReaderItIsWrittenAsAnyFile) {
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        const Rescue rescue(path);
        ASSERT_EQ(plugin.call("createLogger", path, LOG_OVERWRITE), LOG_ID_START);
        EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, "through the pipe"), LOG_OK);
        EXPECT_EQ(plugin.call("deleteLogger"), LOG_OK);
        EXPECT_FALSE(rescue.rescued());
    }
    EXPECT_EQ(linesOf(drain(reader)), (Lines{kStart, "through the pipe", kStop}));
    close(reader);
}

// Line `number` as logged: 999 bytes, so that 64 KiB of pipe fill within 70 lines.
std::string line(int number) {
    char start[16];
    std::snprintf(start, sizeof start, "line %03d ", number);
    return start + std::string(990, 'x');
}

TEST_F(Fifo, AFullPipeRefusesWritesAndAReaderGoneEndsNothingButTheLines) {
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(plugin.call("createLogger", path, LOG_OVERWRITE), LOG_ID_START);
    ASSERT_EQ(plugin.call("setLoggerBufferSize", 1), LOG_OK);
    ASSERT_EQ(plugin.call("setLoggerOptions", LOG_OPT_FLUSH), LOG_OK);

    // The reader reads nothing meanwhile: each call hands its line to the pipe at once, until
    // the pipe is full.
    std::vector<int32_t> answers;
    {
        const Rescue rescue(path);
        for (int i = 1; i <= 300; ++i) {
            answers.push_back(plugin.call("log", LOG_LEVEL_INFO, "%s", line(i).c_str()));
        }
        EXPECT_FALSE(rescue.rescued()) << "a write waited for the reader";
    }
    const auto refused = std::count(answers.begin(), answers.end(), LOG_SYS_ERROR);
    EXPECT_GT(refused, 0) << "the pipe never filled";
    EXPECT_EQ(refused + std::count(answers.begin(), answers.end(), LOG_OK), 300);

    // The reader catches up, and the lines that waited follow.
    std::string received = drain(reader);
    EXPECT_EQ(plugin.call("forceLoggerBufferWriteToDisk"), LOG_OK);
    received += drain(reader);
    const Lines got = linesOf(received);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), kStart);
    std::vector<int> numbers;
    for (std::size_t i = 1; i < got.size(); ++i) {
        int number = 0;
        EXPECT_TRUE(std::sscanf(got[i].c_str(), "line %3d ", &number) == 1 &&
                    got[i] == line(number))
            << "cut or spliced: " << got[i];
        if (!numbers.empty()) {
            EXPECT_GT(number, numbers.back());
        }
        numbers.push_back(number);
    }
    for (int i = 1; i <= 300; ++i) {
        if (answers[static_cast<std::size_t>(i - 1)] != LOG_OK) continue;
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), i), numbers.end())
            << "line " << i << " was answered LOG_OK but never arrived";
    }

    // No reader any more: the game goes on, the lines are refused.
    close(reader);
    EXPECT_EQ(plugin.call("log", LOG_LEVEL_INFO, "no one reads this"), LOG_SYS_ERROR);
    EXPECT_EQ(plugin.call("deleteLogger"), LOG_SYS_ERROR);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
}  // namespace quillet
