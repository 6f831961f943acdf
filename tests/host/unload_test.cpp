// Loggers still live when the plugin goes away reach their files: when the engine unloads
// it, and when the process ends with it loaded. Each way runs in a child process.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/own_program.h"
#include "support/temp_dir.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace quillet::host_test {
namespace {

using test_support::kLineEnd;
using test_support::kStart;
using test_support::kStop;
using Lines = std::vector<std::string>;

// The child's exit code, or -1 when it did not exit normally.
int runChild(const std::string& mode, const std::string& dir) {
    const std::string program = QUILLET_UNLOAD_CHILD;
#ifdef _WIN32
    // The arguments become one command line again, split at blanks unless quoted.
    const std::string quotedProgram = "\"" + program + "\"";
    const std::string quotedDir = "\"" + dir + "\"";
    const char* argv[] = {quotedProgram.c_str(), mode.c_str(), quotedDir.c_str(), nullptr};
    const intptr_t status = _spawnv(_P_WAIT, program.c_str(), argv);
    return status < 0 ? -1 : static_cast<int>(status);
#else
    std::vector<std::string> words = test_support::programWords(program);
    words.insert(words.end(), {mode, dir});
    std::vector<char*> argv = test_support::argumentVector(words);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
#endif
}

// The file's whole content those lines make, each with its line end.
std::string text(const Lines& lines) {
    std::string result;
    for (const std::string& line : lines) result += line + kLineEnd;
    return result;
}

class Unload : public ::testing::TestWithParam<const char*> {};

TEST_P(Unload, BufferedLinesAndStopMarkersReachTheFiles) {
    test_support::TempDir dir;
    ASSERT_EQ(runChild(GetParam(), dir.root()), 0);
    using test_support::readFile;
    EXPECT_EQ(readFile(dir.path("buffered.log")), text({kStart, "one", "two", kStop}));
    // A disabled logger takes no stop marker, but keeps what it had buffered.
    EXPECT_EQ(readFile(dir.path("disabled.log")), text({kStart, "kept"}));
    EXPECT_EQ(readFile(dir.path("written.log")), text({kStart, "a", "b", "c", kStop}));
}

INSTANTIATE_TEST_SUITE_P(Ways, Unload, ::testing::Values("unload", "exit", "return"));

}  // namespace
}  // namespace quillet::host_test
