// A script of a million calls runs in constant memory: quillet-run reads it one statement at a
// time, twice (to check, then to run), and keeps nothing of a call once it is made. A script
// that would make it hold more (a statement past 64 KiB, more than 1024 variables) is refused
// before any call, within the same bound. The scripts are made here, then removed.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;

// Each test writes a generated script into a scratch folder, hands it to runMeasured, and checks
// the result from outside the process: exit status, redirected output files and peak memory.
// runMeasured forks and waits with wait4, so the memory figure belongs to that one child. The
// scripts are streamed to disk piece by piece, and a long output is judged by lastLine alone,
// which keeps the test process small too. The three tests cover a long script, scripts over the
// limits, and one just under them.
constexpr int kCalls = 1000000;
constexpr long kMostResidentKiB = 50 * 1024;

// status is the exit code, or -1 when the child could not be started, could not be waited for, or
// ended by a signal.
struct Measured {
    int status;
    long peakResidentKiB;
};

// Runs quillet-run with `arguments` in `folder`, its stdout to `out` and stderr to `err`; how it
// ended and the most memory it held resident.
Measured runMeasured(const std::vector<std::string>& arguments, const std::string& folder,
                     const std::string& out, const std::string& err = "/dev/null") {
    std::vector<std::string> words = test_support::programWords(QUILLET_RUN_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Built before the fork, so that the child has little left to do but system calls before
    // execv.
    std::vector<char*> argv = test_support::argumentVector(words);
    const pid_t child = fork();
    if (child == 0) {
        // Both files are opened before chdir, so a relative path is resolved in the test's folder
        // and not in the child's.
        const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, STDOUT_FILENO) < 0 || errors < 0 ||
            dup2(errors, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) {
            // _exit skips the exit handlers and stdio buffers inherited from the test process,
            // which exit would run and flush a second time. The 127 matches no status the tests
            // expect.
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // A failed fork must not reach wait4, where -1 would mean any child. The peak of 0 passes a
    // memory check, so callers have to check the status as well.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return {-1, 0};
    // Linux gives ru_maxrss in KiB, the unit of kMostResidentKiB. Pages held between fork and
    // execv count too, so a large buffer alive in the test process could raise the figure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// The last line of a file, read from its end.
std::string lastLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // At most 256 bytes are read, so a longer last line would come back cut at its start.
    const std::streamoff tail = size < 256 ? size : 256;
    std::string text(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(text.data(), static_cast<std::streamsize>(tail));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // With no newline left, rfind gives npos, and npos + 1 wraps to 0: the whole text is the line.
    return text.substr(text.rfind('\n') + 1);
}

TEST(QuilletRunLongScript, RunsAMillionCallsInConstantMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside: what stays resident says nothing";
#endif
    if (test_support::underEmulator()) {
        GTEST_SKIP() << "run natively only: a million calls take ten times as long emulated, "
                        "and the native builds run the same code";
    }
    const std::string folder = testFolder("run");
    const std::string script = folder + "/long.calls";
    {
        std::FILE* out = std::fopen(script.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "createLogger(\"long.log\", LOG_OVERWRITE);\n");
        // The doubled percent sign puts a plain %d in the script. A line averages about 35 bytes,
        // so the script is some 35 MB; keeping its text and about 18 bytes more per call would
        // pass the limit.
        for (int i = 1; i <= kCalls; ++i)
            std::fprintf(out, "log(LOG_LEVEL_INFO, \"%%d\", %d);\n", i);
        // Buffered text may fail to reach the disk only at the close, and the script must be
        // complete before the child reads it.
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

// Writes `count` times `piece` to `out`, `separator` between them.
void repeat(std::FILE* out, long count, const char* piece, const char* separator = "") {
    // The separator goes before each piece but the first: three pieces a joined by | give a|a|a.
    for (long i = 0; i < count; ++i) std::fprintf(out, "%s%s", i ? separator : "", piece);
}

struct TooBig {
    const char* what;
    std::function<void(std::FILE*)> write;  // after a first line that opens made.log
    std::string error;
};

TEST(QuilletRunLongScript, RefusesWhatWouldHoldTooMuchBeforeAnyCall) {
    // The position is where the statement starts, just after the createLogger line, and not where
    // the limit is hit.
    const std::string statementError =
        "case.calls:2:1: error: statement longer than 65536 bytes, the most one may be (a line "
        "of AGS script is never that long)\n";
    const std::vector<TooBig> cases = {
        {"a 50 MB string literal",
         [](std::FILE* out) {
             std::fprintf(out, "log(LOG_LEVEL_INFO, \"");
             // One MiB is written 50 times; the literal held whole would reach the memory limit by
             // itself.
             const std::string mib(1024 * 1024, 'x');
             repeat(out, 50, mib.c_str());
             std::fprintf(out, "\");\n");
         },
         statementError},
        {"a million constants joined by |",
         [](std::FILE* out) {
             std::fprintf(out, "setLoggerOptions(");
             repeat(out, 1000000, "LOG_OPT_TIME", "|");
             std::fprintf(out, ");\n");
         },
         statementError},
        {"a call that never ends",
         [](std::FILE* out) {
             // No closing parenthesis follows, so the size limit has to stop the reading well
             // before the end of some 3 MB.
             std::fprintf(out, "log(LOG_LEVEL_INFO, \"%%d\"");
             repeat(out, 1000000, ", 1");
         },
         statementError},
        {"a million variables",
         [](std::FILE* out) {
             for (int i = 0; i < 1000000; ++i)
                 std::fprintf(out, "int v%d = getActiveLoggerId();\n", i);
         },
         "case.calls:1026:5: error: more than 1024 variables, the most a script may define\n"},
    };
    for (const TooBig& tooBig : cases) {
        const std::string folder = testFolder("run");
        {
            std::FILE* out = std::fopen((folder + "/case.calls").c_str(), "w");
            ASSERT_NE(out, nullptr);
            std::fprintf(out, "createLogger(\"made.log\", LOG_OVERWRITE);\n");
            tooBig.write(out);
            ASSERT_EQ(std::fclose(out), 0);
        }
        const std::string out = folder + "/stdout";
        const std::string err = folder + "/stderr";
        const Measured run =
            runMeasured({"--plugin", QUILLET_PLUGIN_FILE, "case.calls"}, folder, out, err);
        EXPECT_EQ(run.status, 2) << tooBig.what;
        EXPECT_EQ(readFile(err), tooBig.error) << tooBig.what;
        EXPECT_EQ(readFile(out), "") << tooBig.what;
        // The first line is a valid call that would create made.log, so its absence shows that the
        // check covered the script before anything ran.
        EXPECT_FALSE(std::filesystem::exists(folder + "/made.log")) << tooBig.what;
#if !defined(__SANITIZE_ADDRESS__)
        // Under AddressSanitizer only the memory check is dropped; the refusals are still tested.
        EXPECT_LT(run.peakResidentKiB, kMostResidentKiB) << tooBig.what;
#endif
        std::filesystem::remove_all(folder);
    }
}

// Just within the bounds: a statement of nearly 64 KiB, 1024 variables.
TEST(QuilletRunLongScript, RunsWhatFitsTheBounds) {
    const std::string folder = testFolder("run");
    {
        std::FILE* out = std::fopen((folder + "/case.calls").c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "createLogger(\"made.log\", LOG_OVERWRITE);\nsetLoggerOptions(");
        // 5000 names of 12 bytes and 4999 separators make 64999 bytes, 65018 with the call around
        // them, under the 65536 allowed.
        repeat(out, 5000, "LOG_OPT_TIME", "|");  // 13 bytes each
        // This statement is 65030 bytes: 65000 of text and 30 around it.
        std::fprintf(out, ");\nlog(LOG_LEVEL_INFO, \"%%s\", \"%s\");\n",
                     std::string(65000, 'x').c_str());
        for (int i = 0; i < 1024; ++i) std::fprintf(out, "int v%d = getActiveLoggerId();\n", i);
        ASSERT_EQ(std::fclose(out), 0);
    }
    const std::string out = folder + "/stdout";
    const Measured run = runMeasured({"--plugin", QUILLET_PLUGIN_FILE, "case.calls"}, folder, out,
                                     folder + "/stderr");
    EXPECT_EQ(run.status, 0) << readFile(folder + "/stderr");
    // Variables count from v0, so v1023 is the 1024th, and its line shows that the run reached the
    // end of the script.
    EXPECT_EQ(lastLine(out), "int v1023 = getActiveLoggerId() -> 1");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillet::run

#endif
