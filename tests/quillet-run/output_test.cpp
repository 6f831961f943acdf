// quillet-run's own output, redirected and piped as a game maker does: a write that fails is
// an error (exit code 2, said on stderr), and a reader that goes away stops the run quietly
// with the plugin still unloaded, so that its log files end with the last call made and their
// stop markers.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;

const std::string kNoSpace = "quillet-run: cannot write its output: No space left on device\n";

TEST(QuilletRunOutput, AFullDiskIsAnErrorInEveryMode) {
    const std::string folder = testFolder("run");
    writeFile(folder + "/case.calls",
              "createLogger(\"game.log\", LOG_OVERWRITE);\nlog(LOG_LEVEL_INFO, \"hello\");\n");
    for (const char* arguments : {"case.calls", "--show-logs case.calls", "--about", "--header",
                                  "--help", "- <case.calls"}) {
        const std::string out = folder + "/err";
        const int status = test_support::runShellCommand(
            "cd " + shellWord(folder) + " && " + programCommand(QUILLET_RUN_PATH) + " " +
            builtPlugin() + arguments + " >/dev/full 2>" + shellWord(out));
        EXPECT_EQ(status, 2) << arguments;
        EXPECT_EQ(readFile(out), kNoSpace) << arguments;
    }
}

TEST(QuilletRunOutput, AReaderThatGoesAwayStopsTheRunWithItsLogsComplete) {
    constexpr int kCalls = 20000;  // far more output than a pipe holds
    const std::string folder = testFolder("run");
    {
        std::ofstream script(folder + "/big.calls");
        script << "createLogger(\"big.log\", LOG_OVERWRITE);\n";
        for (int i = 1; i <= kCalls; ++i) script << "log(LOG_LEVEL_INFO, \"line " << i << "\");\n";
    }
    const int shell = test_support::runShellCommand(
        "cd " + shellWord(folder) + " && { " + programCommand(QUILLET_RUN_PATH) + " " +
        builtPlugin() + "big.calls 2>err; echo $? >status; } | head -1 >out");
    ASSERT_EQ(shell, 0);
    EXPECT_EQ(readFile(folder + "/status"), "2\n");
    EXPECT_EQ(readFile(folder + "/err"), "");
    EXPECT_EQ(readFile(folder + "/out"), "createLogger(\"big.log\", LOG_OVERWRITE=0) -> 1\n");

    // Every call made is in the file, in order, then the stop marker of the unload; the run
    // ended soon after the reader went.
    const std::vector<std::string> lines = linesOf(readFile(folder + "/big.log"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "---- Log Started ----");
    EXPECT_EQ(lines.back(), "---- Log Stopped ----");
    const std::size_t made = lines.size() - 2;
    EXPECT_LT(made, static_cast<std::size_t>(kCalls));
    for (std::size_t i = 1; i <= made; ++i) {
        ASSERT_EQ(lines[i], "line " + std::to_string(i));
    }
}

}  // namespace
}  // namespace quillet::run

#endif
