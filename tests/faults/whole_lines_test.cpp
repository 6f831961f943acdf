// Every write the plugin makes to a log file ends at the end of a line, so that no line is ever
// split across two writes (where another logger's or program's bytes could come between) while
// the system takes all it is given: lines of every length, the longest far longer than the
// file's own buffer, through buffers of every size, with and without LOG_OPT_FLUSH.
//
// This program exports its own write, which the plugin's calls reach (as the allocation tests
// reach its malloc); it notes each write to a file other than the standard ones, then hands it
// on to the system.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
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

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int file, const void* bytes,
                                                                size_t length) {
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
using test_support::lines;
using test_support::TempDir;

// A message of `length` bytes that says which it is.
std::string message(int number, std::size_t length) {
    std::string text = std::to_string(number) + " ";
    text.resize(length, 'm');
    return text;
}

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
    // Lengths from 0 to 2047 in an order that leaves every part of the buffer at a line's end.
    uint32_t length = 1;
    for (int i = 0; i < 3000; ++i) {
        length = (length * 1103515245u + 12345u) % 2048u;
        const int32_t id = LOG_ID_START + i % static_cast<int32_t>(std::size(loggers));
        const std::string text = message(i, length);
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

}  // namespace
}  // namespace quillet
