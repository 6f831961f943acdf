// Loggers still live when the plugin goes away reach their files: when the engine unloads
// it, and when the process ends with it loaded. Each way runs in a child process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace quillet::host_test {
namespace {

using Lines = std::vector<std::string>;

const std::string kStart = "---- Log Started ----";
const std::string kStop = "---- Log Stopped ----";

// The child's exit code, or -1 when it did not exit normally.
int runChild(const std::string& mode, const std::string& dir) {
    const std::string program = QUILLET_UNLOAD_CHILD;
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()),
                               const_cast<char*>(dir.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class Unload : public ::testing::TestWithParam<const char*> {};

TEST_P(Unload, BufferedLinesAndStopMarkersReachTheFiles) {
    test_support::TempDir dir;
    ASSERT_EQ(runChild(GetParam(), dir.root()), 0);
    EXPECT_EQ(test_support::lines(dir.path("buffered.log")), (Lines{kStart, "one", "two", kStop}));
    // A disabled logger takes no stop marker, but keeps what it had buffered.
    EXPECT_EQ(test_support::lines(dir.path("disabled.log")), (Lines{kStart, "kept"}));
    EXPECT_EQ(test_support::lines(dir.path("written.log")), (Lines{kStart, "a", "b", "c", kStop}));
}

INSTANTIATE_TEST_SUITE_P(Ways, Unload, ::testing::Values("dlclose", "exit", "return"));

}  // namespace
}  // namespace quillet::host_test
