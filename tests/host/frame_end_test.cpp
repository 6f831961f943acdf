// The end of each frame as the engine sends it: every file buffer that holds bytes goes to the
// system, one write each, and a frame's end with nothing held calls the system not at all.
// Between two frames' ends the write-outs go on filling the file buffers without a system
// call. The writes are counted where this program can see them: on POSIX systems it exports
// its own write, which the plugin's calls reach (on Windows only the files are looked at).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "support/log_lines.h"

#ifndef _WIN32
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace {

// Writes to files past the standard three: the plugin's to its log files.
std::atomic<unsigned> logFileWrites{0};

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int file, const void* bytes,
                                                                size_t length) {
    if (file > 2) ++logFileWrites;
    return syscall(SYS_write, file, bytes, length);
}
#endif

namespace quillet::host_test {
namespace {

using test_support::kStart;
using test_support::lines;
using Lines = std::vector<std::string>;

constexpr int32_t kLevelInfo = 1;
constexpr int32_t kOptFlush = 8;

class FrameEnd : public PluginTest {
  protected:
    void log(int32_t id, const std::string& text) {
        ASSERT_EQ(
            call("logById", {slot(id), slot(kLevelInfo), slot("%s"), slot(text.c_str())}).asInt(),
            0)
            << text;
    }
    // The log files' writes since the last call, where they can be counted.
    void expectWritesSince(unsigned expected, const char* when) {
#ifndef _WIN32
        EXPECT_EQ(logFileWrites.exchange(0), expected) << when;
#else
        (void)expected;
        (void)when;
#endif
    }
};

TEST_F(FrameEnd, HandsEachHeldFileBufferToTheSystemOnceAndAnIdleOneCallsNothing) {
    // written: its write-out waits in its file buffer. buffered: its lines are all in its
    // line buffer still. flushed: LOG_OPT_FLUSH hands each write-out over at once.
    const int32_t written = create("written.log");
    const int32_t buffered = create("buffered.log");
    const int32_t flushed = create("flushed.log");
    ASSERT_EQ(call("setLoggerOptionsById", {slot(flushed), slot(kOptFlush)}).asInt(), 0);
    Lines writtenLines{kStart};
    for (const char* text : {"one", "two", "three"}) {
        log(written, text);
        log(flushed, text);
        writtenLines.push_back(text);
    }
    log(buffered, "one");
    expectWritesSince(1, "the flushed logger's write-out");
    EXPECT_EQ(lines("written.log"), Lines{});

    host.drawFrames(1);
    expectWritesSince(1, "the first frame's end");
    EXPECT_EQ(lines("written.log"), writtenLines);
    EXPECT_EQ(lines("buffered.log"), Lines{});
    host.drawFrames(100);
    expectWritesSince(0, "frames with nothing held");

    // Many write-outs within one frame: no system call until its end, then one.
    for (int i = 0; i < 100; ++i) {
        const std::string text = "line " + std::to_string(i);
        log(written, text);
        writtenLines.push_back(text);
    }
    expectWritesSince(0, "write-outs within a frame");
    host.drawFrames(1);
    expectWritesSince(1, "the frame's end");
    EXPECT_EQ(lines("written.log"), writtenLines);
}

}  // namespace
}  // namespace quillet::host_test
