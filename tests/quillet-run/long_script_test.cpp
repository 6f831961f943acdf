// A script of a million calls runs in constant memory: quillet-run reads it one statement at a
// time, twice (to check, then to run), and keeps nothing of a call once it is made. The script
// is made here, then removed.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;

constexpr int kCalls = 1000000;
constexpr long kMostResidentKiB = 50 * 1024;

struct Measured {
    int status;
    long peakResidentKiB;
};

// Runs quillet-run with `arguments` in `folder`, its stdout to `out`; how it ended and the most
// memory it held resident.
Measured runMeasured(const std::vector<std::string>& arguments, const std::string& folder,
                     const std::string& out) {
    std::vector<std::string> words{QUILLET_RUN_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, STDOUT_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return {-1, 0};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// The last line of a file, read from its end.
std::string lastLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff tail = size < 256 ? size : 256;
    std::string text(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(text.data(), static_cast<std::streamsize>(tail));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

TEST(QuilletRunLongScript, RunsAMillionCallsInConstantMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside: what stays resident says nothing";
#endif
    const std::string folder = testFolder("run");
    const std::string script = folder + "/long.calls";
    {
        std::FILE* out = std::fopen(script.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "createLogger(\"long.log\", LOG_OVERWRITE);\n");
        for (int i = 1; i <= kCalls; ++i)
            std::fprintf(out, "log(LOG_LEVEL_INFO, \"%%d\", %d);\n", i);
        ASSERT_EQ(std::fclose(out), 0);
    }
    const std::string out = folder + "/stdout";
    const Measured run = runMeasured({"--plugin", QUILLET_PLUGIN_FILE, script}, folder, out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lastLine(out),
              "log(LOG_LEVEL_INFO=1, \"%d\", " + std::to_string(kCalls) + ") -> 0 LOG_OK");
    EXPECT_LT(run.peakResidentKiB, kMostResidentKiB);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillet::run

#endif
