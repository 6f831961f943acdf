// getLastLoggerError through the loaded plugin: after each way a call can answer LOG_SYS_ERROR,
// the reason names the file as the script named it and the cause in plain English, with the
// system's own number; it stays through successes and is replaced by the next failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "plugin_fixture.h"
#include "support/log_lines.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillet::host_test {
namespace {

namespace fs = std::filesystem;

class Reasons : public PluginTest {
  protected:
    explicit Reasons(int32_t engineVersion = 30) : PluginTest(engineVersion) {}

    // Where the text lies is the text tests' concern (Results): under valgrind it may lie low.
    std::string lastError() const {
        const EngineResult result = call("getLastLoggerError");
        return result.asText() ? result.asText() : "(null)";
    }
    void expectRefusedCreation(const std::string& name, const std::string& reason) {
        expectInt(call("createLogger", {slot(name.c_str()), slot(LOG_OVERWRITE)}), LOG_SYS_ERROR,
                  name);
        EXPECT_EQ(lastError(), reason) << name;
    }
};

// A name the system refuses to open, and the reason told for it.
struct RefusedName {
    const char* name;
    const char* reason;
};

#ifdef _WIN32
const std::string kNoFolder = "a folder on the way does not exist (Windows error 3)";
#else
const std::string kNoFolder = "a folder on the way does not exist (errno 2)";
#endif

TEST_F(Reasons, EachOpeningTheSystemRefusesTellsItsCause) {
    std::ofstream(dir.path("plain")) << "a file, not a folder\n";
    fs::create_directories(dir.path("folder"));
    const RefusedName names[] = {
        {"missing/game.log", "missing/game.log: a folder on the way does not exist"},
        // The same cause in the same words on every system, whatever the system's own number.
        {"$SAVEGAMEDIR$", "$SAVEGAMEDIR$: the name is that of a folder"},
#ifdef _WIN32
        {"plain/game.log", "plain/game.log: a folder on the way does not exist (Windows error 3)"},
        {"folder", "folder: the name is that of a folder (Windows error 5)"},
#else
        {"plain/game.log", "plain/game.log: a part of the path is not a folder (errno 20)"},
        {"folder", "folder: the name is that of a folder (errno 21)"},
        // A FIFO that no one reads is refused at once rather than waited on.
        {"fifo", "fifo: a pipe with no reader (errno 6)"},
#endif
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
#endif
    EXPECT_EQ(lastError(), "") << "before any failure";
    for (const RefusedName& n : names) {
        const std::string reason =
            std::string(n.reason) == "missing/game.log: a folder on the way does not exist"
                ? "missing/game.log: " + kNoFolder
                : n.reason;
        expectRefusedCreation(n.name, reason);
    }
}

TEST_F(Reasons, TheReasonStaysThroughSuccessesAndALoggerWithoutAFileTellsWhyItsFileFailed) {
    const int32_t id = create("game.log");
    expectInt(call("changeLoggerLogFileById", {slot(id), slot("missing/moved.log"), slot(0)}),
              LOG_SYS_ERROR, "change");
    EXPECT_EQ(lastError(), "missing/moved.log: " + kNoFolder);
    expectInt(call("logById", {slot(id), slot(LOG_LEVEL_INFO), slot("kept")}), LOG_OK, "buffered");
    EXPECT_GT(create("other.log"), 0);
    EXPECT_EQ(lastError(), "missing/moved.log: " + kNoFolder) << "successes leave it";

    // Another failure replaces it; each call that then finds the logger without a file tells
    // why its file failed.
    const char* const needingTheFile[] = {"forceLoggerBufferWriteToDiskById", "deleteLoggerById"};
    for (const char* function : needingTheFile) {
        expectRefusedCreation("missing/third.log", "missing/third.log: " + kNoFolder);
        expectInt(call(function, {slot(id)}), LOG_SYS_ERROR, function);
        EXPECT_EQ(lastError(), "missing/moved.log: " + kNoFolder) << function;
    }
    expectRefusedCreation("missing/third.log", "missing/third.log: " + kNoFolder);
    expectInt(call("deleteLoggerAll"), LOG_SYS_ERROR, "deleteLoggerAll");
    EXPECT_EQ(lastError(), "missing/moved.log: " + kNoFolder);
}

// An engine too old to resolve location tokens (AGS 3.6.0).
class OldEngineReasons : public Reasons {
  protected:
    OldEngineReasons() : Reasons(26) {}
};

TEST_F(OldEngineReasons, ANameWithATokenTellsTheEngineCannotResolveIt) {
    expectRefusedCreation("$SAVEGAMEDIR$/game.log",
                          "$SAVEGAMEDIR$/game.log: this engine cannot resolve $SAVEGAMEDIR$ "
                          "(interface 26)");
    expectRefusedCreation("$APPDATADIR$game.log",
                          "$APPDATADIR$game.log: this engine cannot resolve $APPDATADIR$ "
                          "(interface 26)");
}

#ifndef _WIN32
TEST_F(Reasons, AWriteTheDiskRefusesTellsItsCause) {
    const int32_t id = create(test_support::kFullDisk);
    // A force hands the start marker to the system, which has no room for it.
    expectInt(call("forceLoggerBufferWriteToDiskById", {slot(id)}), LOG_SYS_ERROR, "refused");
    EXPECT_EQ(lastError(), "/dev/full: no space left on the disk (errno 28)");
}

TEST_F(Reasons, TooManyOpenFilesIsTold) {
    // The soft limit set to the lowest free descriptor: the next opening finds none.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const int32_t result = call("createLogger", {slot("game.log"), slot(LOG_OVERWRITE)}).asInt();
    setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_EQ(result, LOG_SYS_ERROR);
    EXPECT_EQ(lastError(), "game.log: too many open files (errno 24)");
}

TEST_F(Reasons, AFileTooLargeForTheSystemsLimitIsTold) {
    const int32_t id = create("game.log");
    expectInt(call("setLoggerOptionsById", {slot(id), slot(LOG_OPT_FLUSH)}), LOG_OK, "flush");
    expectInt(call("setLoggerBufferSizeById", {slot(id), slot(1)}), LOG_OK, "start marker");
    // Files may not grow any more; the signal that would end the process is ignored meanwhile.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = static_cast<rlim_t>(fs::file_size(dir.path("game.log")));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const int32_t result =
        call("logById", {slot(id), slot(LOG_LEVEL_INFO), slot("past the limit")}).asInt();
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, LOG_SYS_ERROR);
    EXPECT_EQ(lastError(), "game.log: the file is too large for the system's limit (errno 27)");
}
#endif

}  // namespace
}  // namespace quillet::host_test
