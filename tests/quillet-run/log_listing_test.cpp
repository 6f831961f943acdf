// --show-logs lists the content of regular files only, each up to 1 MiB with a line saying how
// much more there is, and names anything else for what it is without opening it: a folder, a
// missing file, and on Linux a FIFO (opened for reading, it would wait for a writer) and a
// device (/dev/full gives zeros without end).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;

constexpr std::size_t kShown = 1024 * 1024;

TEST(QuilletRunLogs, ShowsRegularFilesOnlyEachUpToALimit) {
    const std::string folder = testFolder("run");
    std::filesystem::create_directory(folder + "/folder");
    std::string big;
    while (big.size() < kShown) big += std::string(1023, 'x') + "\n";
    writeFile(folder + "/big.log", big + std::string(99, 'y') + "\n");
    // Named to a logger that does not exist: the plugin opens nothing, quillet-run lists them.
    std::string script =
        "createLogger(\"game.log\", LOG_OVERWRITE);\n"
        "log(LOG_LEVEL_INFO, \"shown\");\n"
        "changeLoggerLogFileById(99, \"big.log\", LOG_APPEND);\n"
        "changeLoggerLogFileById(99, \"folder\", LOG_APPEND);\n"
        "changeLoggerLogFileById(99, \"missing.log\", LOG_APPEND);\n";
#ifndef _WIN32
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    script +=
        "changeLoggerLogFileById(99, \"fifo\", LOG_APPEND);\n"
        "createLogger(\"/dev/full\", LOG_APPEND);\n";
#endif
    writeFile(folder + "/case.calls", script);

    const Outcome outcome = runTool(builtPlugin() + "--show-logs case.calls", folder);
    const std::string out = asWritten(outcome.out);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(out.find("\n== game.log ==\n---- Log Started ----\nshown\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\n== big.log ==\n" + big + "(100 more bytes not shown)\n"),
              std::string::npos);
    for (const char* line : {"== folder == (a folder)", "== missing.log == (no such file)",
#ifndef _WIN32
                             "== fifo == (a FIFO)", "== /dev/full == (a character device)"
#endif
         }) {
        EXPECT_NE(out.find(std::string("\n") + line + "\n"), std::string::npos) << line;
    }
    EXPECT_LT(out.size(), kShown + 4096);
}

// The script names its files in UTF-8, as the plugin takes them; on Windows the listing must
// look for those names, not their bytes read in the system's code page.
TEST(QuilletRunLogs, ShowsFilesWhoseNamesAreNotAscii) {
    const std::string folder = testFolder("run");
    const std::vector<std::string> names = {"журнал.log", "日志/游戏.log", "🎮-log.txt"};
    std::filesystem::create_directory(std::filesystem::u8path(folder + "/日志"));
    std::string script;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string id = "id" + std::to_string(i);
        script += "int " + id + " = createLogger(\"" + names[i] + "\", LOG_OVERWRITE);\nlogById(" +
                  id + ", LOG_LEVEL_INFO, \"in " + names[i] + "\");\n";
    }
    writeFile(folder + "/case.calls", script);

    const Outcome outcome = runTool(builtPlugin() + "--show-logs case.calls", folder);
    const std::string out = asWritten(outcome.out);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string& name : names) {
        EXPECT_NE(out.find("\n== " + name + " ==\n---- Log Started ----\nin " + name + "\n"),
                  std::string::npos)
            << name << "\n"
            << out;
    }
}

}  // namespace
}  // namespace quillet::run
