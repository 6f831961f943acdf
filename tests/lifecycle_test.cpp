/*
 * Exercises the script-facing functions that create, look up, activate and delete loggers,
 * checking both their results and what the process-wide registry then holds. A test usually
 * creates loggers in its own temporary folder, calls the script functions and compares the result
 * codes, the active logger and the lines left in the files. Because ids run on from test to test,
 * expected ids are written relative to the creation count read when the fixture was built.
 * Teardown must empty the registry, since a logger left over would be active and counted in the
 * next test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "logger/logger.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"
#include "support/log_lines.h"
#include "support/table_calls.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using test_support::callInt;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::TempDir;
using Lines = std::vector<std::string>;
namespace s = script;

// The registry and the id counter live as long as the process, so each test counts ids from
// where the previous ones left them and leaves no logger behind.
class Lifecycle : public ::testing::Test {
  protected:
    // The order matters: loggers without a file get one first, because deleteLoggerAll leaves such
    // a logger in the registry and the next test would start with it.
    void TearDown() override {
        // A logger left without a file cannot be shut down; give it one so that it can go.
        for (const Logger* logger : loggerRegistry().loggers()) {
            if (!logger->hasFile()) {
                callInt("changeLoggerLogFileById", logger->id(), path("teardown.log").c_str(),
                        LOG_APPEND);
            }
        }
        // The result is not checked: a test that has already deleted its loggers, or created none,
        // gets LOG_NOT_FOUND here, which is no failure.
        s::deleteLoggerAll();
        EXPECT_EQ(loggerRegistry().liveCount(), 0);
        EXPECT_EQ(loggerRegistry().activeLogger(), nullptr);
    }

    std::string path(const std::string& name) const { return dir.path(name); }
    // Creates a logger on `name` in the test's folder and returns its id.
    int32_t create(const std::string& name, int32_t mode = LOG_OVERWRITE) {
        // The check below is an EXPECT because googletest's ASSERT macros return without a value
        // and so cannot be used in a function that returns an id. After a failed creation the test
        // therefore goes on with the error code as its id.
        const int32_t id = s::createLogger(path(name).c_str(), mode);
        EXPECT_GT(id, 0) << name;
        return id;
    }
    // Goes to the logger object directly, not through a script function. A failed ASSERT leaves
    // only this helper, so the calling test still runs on.
    static void log(int32_t id, const char* text) {
        Logger* logger = loggerRegistry().findLoggerById(id);
        ASSERT_NE(logger, nullptr);
        ASSERT_EQ(logger->addMessage(LOG_LEVEL_INFO, text), LOG_OK);
    }
    // Leaves the logger without a file, the way a failed change of file does.
    void loseFile(int32_t id) {
        // The folder "missing" is not there, so the new file cannot be opened. By then the old
        // file is closed and the logger already bears the new name, which
        // LoggerWithoutFileCannotBeDeleted relies on.
        ASSERT_EQ(
            callInt("changeLoggerLogFileById", id, path("missing/lost.log").c_str(), LOG_OVERWRITE),
            LOG_SYS_ERROR);
    }

    TempDir dir;
    // Googletest builds a fresh fixture for each test, so this is the count just before the test's
    // own first creation.
    const int32_t before = loggerRegistry().createdCount();
};

// With 5 loggers created earlier, the ids here are 6 and 7, the failed creation takes none, and
// the third logger gets 8, which is also the final creation count.
TEST_F(Lifecycle, IdsFollowTheCreationsAndAFailedCreationUsesNoId) {
    if (before == 0) {
        EXPECT_EQ(create("first.log"), LOG_ID_START);
    } else {
        EXPECT_EQ(create("first.log"), before + 1);
    }
    EXPECT_EQ(create("second.log"), before + 2);
    // Placed between two successful creations so that an id used up by the failure would show as a
    // gap in the next one.
    EXPECT_EQ(s::createLogger(path("missing/x.log").c_str(), LOG_OVERWRITE), LOG_SYS_ERROR);
    EXPECT_EQ(create("third.log", LOG_APPEND), before + 3);
    EXPECT_EQ(loggerRegistry().createdCount(), before + 3);
    EXPECT_EQ(loggerRegistry().liveCount(), 3);
}

// Each row has one bad argument at least: an empty or null name with a usable mode, or a good name
// with a mode outside the known ones.
TEST_F(Lifecycle, CreationArgumentsAreChecked) {
    const std::string name = path("refused.log");
    const struct {
        const char* fileName;
        int32_t mode;
    } cases[] = {{"", LOG_OVERWRITE}, {nullptr, LOG_OVERWRITE}, {nullptr, LOG_NEW_RUN},
                 {name.c_str(), 3},   {name.c_str(), -1},       {name.c_str(), INT_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(s::createLogger(c.fileName, c.mode), LOG_PARAM_ERROR);
    }
    // The mode is refused before the file is touched, so not even an empty file appears.
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(loggerRegistry().liveCount(), 0);
    // The six refusals used no ids either, so the first accepted creation gets the very next one.
    EXPECT_EQ(create("accepted.log"), before + 1);
}

// A later creation does not take the active role over while another logger holds it.
TEST_F(Lifecycle, FirstLoggerBecomesActive) {
    const int32_t first = create("first.log");
    create("second.log");
    EXPECT_EQ(s::getActiveLoggerId(), first);
    EXPECT_STREQ(s::getActiveLoggerName(), path("first.log").c_str());
}

TEST_F(Lifecycle, LookupsAndChoosingTheActiveLogger) {
    const int32_t first = create("first.log");
    const int32_t second = create("second.log");
    EXPECT_STREQ(s::getLoggerNameById(second), path("second.log").c_str());
    EXPECT_EQ(s::getLoggerIdByName(path("first.log").c_str()), first);

    EXPECT_EQ(s::setActiveLoggerById(second), LOG_OK);
    EXPECT_EQ(s::getActiveLoggerId(), second);
    EXPECT_EQ(s::setActiveLoggerByName(path("first.log").c_str()), LOG_OK);
    EXPECT_EQ(s::getActiveLoggerId(), first);
    EXPECT_STREQ(s::getActiveLoggerName(), path("first.log").c_str());
}

using IntCall = std::function<int32_t()>;
using TextCall = std::function<const char*()>;

// A call with the label that is printed when its result is wrong, since the loop in expectAll
// would otherwise not tell which row failed.
struct IntCase {
    const char* what;
    IntCall call;
};
struct TextCase {
    const char* what;
    TextCall call;
};

// The two overloads are told apart by the expected value: a number picks the IntCase list, a text
// the TextCase list.
void expectAll(const std::vector<IntCase>& cases, int32_t expected) {
    for (const auto& c : cases) EXPECT_EQ(c.call(), expected) << c.what;
}
// Compares the characters, not the pointers, so it does not matter where the returned text is
// stored.
void expectAll(const std::vector<TextCase>& cases, const char* expected) {
    for (const auto& c : cases) EXPECT_STREQ(c.call(), expected) << c.what;
}

// An empty registry outranks bad arguments: ids such as 0 or -1 and empty or null names give
// LOG_NOT_FOUND here, while the next test gets LOG_PARAM_ERROR for them once loggers exist.
TEST_F(Lifecycle, WithNoLoggersEverythingIsNotFound) {
    ASSERT_EQ(loggerRegistry().liveCount(), 0);
    const int32_t someId = before + 1;
    expectAll(
        {
            {"setActiveLoggerById(id)", [&] { return s::setActiveLoggerById(someId); }},
            {"setActiveLoggerById(0)", [] { return s::setActiveLoggerById(0); }},
            {"setActiveLoggerById(-1)", [] { return s::setActiveLoggerById(-1); }},
            {"setActiveLoggerByName", [] { return s::setActiveLoggerByName("game.log"); }},
            {"setActiveLoggerByName('')", [] { return s::setActiveLoggerByName(""); }},
            {"setActiveLoggerByName(null)", [] { return s::setActiveLoggerByName(nullptr); }},
            {"getActiveLoggerId", [] { return s::getActiveLoggerId(); }},
            {"getLoggerIdByName", [] { return s::getLoggerIdByName("game.log"); }},
            {"getLoggerIdByName('')", [] { return s::getLoggerIdByName(""); }},
            {"getLoggerIdByName(null)", [] { return s::getLoggerIdByName(nullptr); }},
            {"deleteLogger", [] { return s::deleteLogger(); }},
            {"deleteLoggerById(id)", [&] { return s::deleteLoggerById(someId); }},
            {"deleteLoggerById(0)", [] { return s::deleteLoggerById(0); }},
            {"deleteLoggerById(-5)", [] { return s::deleteLoggerById(-5); }},
            {"deleteLoggerByName", [] { return s::deleteLoggerByName("game.log"); }},
            {"deleteLoggerByName('')", [] { return s::deleteLoggerByName(""); }},
            {"deleteLoggerByName(null)", [] { return s::deleteLoggerByName(nullptr); }},
            {"deleteLoggerAll", [] { return s::deleteLoggerAll(); }},
        },
        LOG_NOT_FOUND);
    // Functions that return text have no number to give, so they report an error as the name of
    // its constant.
    expectAll(
        {
            {"getActiveLoggerName", [] { return s::getActiveLoggerName(); }},
            {"getLoggerNameById(id)", [&] { return s::getLoggerNameById(someId); }},
            {"getLoggerNameById(0)", [] { return s::getLoggerNameById(0); }},
            {"getLoggerNameById(-1)", [] { return s::getLoggerNameById(-1); }},
        },
        "LOG_NOT_FOUND");
}

TEST_F(Lifecycle, WithLoggersBadArgumentsAreParamErrorsAndChangeNothing) {
    const int32_t first = create("first.log");
    create("second.log");
    // The valid range runs from 1 to the number of loggers ever created, so the count plus one is
    // the nearest id above it.
    for (const int32_t id : {0, -1, INT_MIN, loggerRegistry().createdCount() + 1, INT_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(s::setActiveLoggerById(id), LOG_PARAM_ERROR);
        EXPECT_EQ(s::deleteLoggerById(id), LOG_PARAM_ERROR);
        EXPECT_STREQ(s::getLoggerNameById(id), "LOG_PARAM_ERROR");
    }
    // The cast gives both list elements the same type; a bare nullptr beside a string literal
    // would leave the loop's list type undeducible.
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? "empty" : "null");
        EXPECT_EQ(s::setActiveLoggerByName(name), LOG_PARAM_ERROR);
        EXPECT_EQ(s::getLoggerIdByName(name), LOG_PARAM_ERROR);
        EXPECT_EQ(s::deleteLoggerByName(name), LOG_PARAM_ERROR);
    }
    EXPECT_EQ(s::createLogger(nullptr, LOG_APPEND), LOG_PARAM_ERROR);
    EXPECT_EQ(loggerRegistry().liveCount(), 2);
    EXPECT_EQ(s::getActiveLoggerId(), first);
}

// An id that was once handed out stays in range after its logger is deleted, so it gives
// LOG_NOT_FOUND and not LOG_PARAM_ERROR.
TEST_F(Lifecycle, DeletedOrUnknownLoggersAreNotFound) {
    // This logger stays alive on purpose: with an empty registry every lookup gives LOG_NOT_FOUND,
    // and the checks below would prove nothing about deleted ones.
    create("first.log");
    const int32_t second = create("second.log");
    ASSERT_EQ(s::deleteLoggerById(second), LOG_OK);
    EXPECT_EQ(s::setActiveLoggerById(second), LOG_NOT_FOUND);
    EXPECT_EQ(s::deleteLoggerById(second), LOG_NOT_FOUND);
    EXPECT_STREQ(s::getLoggerNameById(second), "LOG_NOT_FOUND");
    const std::string gone = path("second.log");
    EXPECT_EQ(s::setActiveLoggerByName(gone.c_str()), LOG_NOT_FOUND);
    EXPECT_EQ(s::getLoggerIdByName(gone.c_str()), LOG_NOT_FOUND);
    EXPECT_EQ(s::deleteLoggerByName(gone.c_str()), LOG_NOT_FOUND);
    // Ids of earlier tests' loggers are in range but gone.
    if (before > 0) {
        // Skipped when nothing was created earlier, because id 0 is out of range and would give
        // LOG_PARAM_ERROR instead.
        EXPECT_STREQ(s::getLoggerNameById(before), "LOG_NOT_FOUND");
    }
}

// Names are compared as the script gave them, without resolving paths: a different case, a "./", a
// trailing space or a doubled slash each make another name, even where the system would open the
// same file.
TEST_F(Lifecycle, NamesMatchExactly) {
    const int32_t id = create("Game.log");
    for (const std::string& name :
         {path("game.log"), path("./Game.log"), path("Game.log "), dir.root() + "//Game.log"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(s::getLoggerIdByName(name.c_str()), LOG_NOT_FOUND);
        EXPECT_EQ(s::setActiveLoggerByName(name.c_str()), LOG_NOT_FOUND);
        EXPECT_EQ(s::deleteLoggerByName(name.c_str()), LOG_NOT_FOUND);
    }
    EXPECT_EQ(s::getLoggerIdByName(path("Game.log").c_str()), id);
}

TEST_F(Lifecycle, DeletingTheActiveLoggerLeavesNoneActiveUntilTheNextCreation) {
    const struct {
        const char* way;
        // One signature for all three ways of deleting; each lambda uses only the argument its
        // function needs.
        std::function<int32_t(int32_t id, const char* name)> remove;
    } ways[] = {
        {"deleteLogger", [](int32_t, const char*) { return s::deleteLogger(); }},
        {"deleteLoggerById", [](int32_t id, const char*) { return s::deleteLoggerById(id); }},
        {"deleteLoggerByName",
         [](int32_t, const char* name) { return s::deleteLoggerByName(name); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const std::string name = path(std::string(w.way) + ".log");
        const int32_t active = s::createLogger(name.c_str(), LOG_OVERWRITE);
        // A second live logger, to show that deleting the active one does not promote another in
        // its place.
        const int32_t other = create("other.log");
        ASSERT_EQ(s::getActiveLoggerId(), active);
        log(active, "bye");

        EXPECT_EQ(w.remove(active, name.c_str()), LOG_OK);
        // Deletion shuts the logger down, so the buffered message and the stop marker are in the
        // file by now.
        EXPECT_EQ(lines(name), (Lines{kStart, "bye", kStop}));
        EXPECT_EQ(s::getActiveLoggerId(), LOG_NOT_FOUND);
        EXPECT_STREQ(s::getActiveLoggerName(), "LOG_NOT_FOUND");
        // Without an active logger there is nothing for this call to delete, although "other.log"
        // is still alive.
        EXPECT_EQ(s::deleteLogger(), LOG_NOT_FOUND);
        EXPECT_EQ(s::getLoggerIdByName(path("other.log").c_str()), other);

        // The new logger becomes active because the role is vacant, ahead of the older
        // "other.log".
        const int32_t next = create("next.log");
        EXPECT_EQ(s::getActiveLoggerId(), next);
        // Needed between rounds: otherwise "next.log" would stay active and the next round's first
        // logger would not become so.
        ASSERT_EQ(s::deleteLoggerAll(), LOG_OK);
    }
}

TEST_F(Lifecycle, DeletingAnotherLoggerKeepsTheActiveOne) {
    const int32_t active = create("active.log");
    const int32_t second = create("second.log");
    create("third.log");
    EXPECT_EQ(s::deleteLoggerById(second), LOG_OK);
    EXPECT_EQ(s::getActiveLoggerId(), active);
    EXPECT_EQ(s::deleteLoggerByName(path("third.log").c_str()), LOG_OK);
    EXPECT_EQ(s::getActiveLoggerId(), active);
    EXPECT_EQ(loggerRegistry().liveCount(), 1);
    EXPECT_EQ(lines(path("second.log")), (Lines{kStart, kStop}));
}

// A name shared by two loggers is ambiguous: the lookup gives the earlier one, which is active at
// that point, but deletion by name prefers the active one even when it was created later.
TEST_F(Lifecycle, OfTwoLoggersOnOneFileTheActiveOneIsDeletedByName) {
    const std::string shared = path("shared.log");
    const int32_t first = create("shared.log");
    const int32_t second = create("shared.log", LOG_APPEND);
    EXPECT_EQ(s::getLoggerIdByName(shared.c_str()), first);

    ASSERT_EQ(s::setActiveLoggerById(second), LOG_OK);
    EXPECT_EQ(s::deleteLoggerByName(shared.c_str()), LOG_OK);
    EXPECT_EQ(loggerRegistry().findLoggerById(second), nullptr);
    EXPECT_NE(loggerRegistry().findLoggerById(first), nullptr);
    EXPECT_EQ(s::getActiveLoggerId(), LOG_NOT_FOUND);
}

TEST_F(Lifecycle, OfTwoLoggersOnOneFileTheFirstIsDeletedByNameWhenNeitherIsActive) {
    // Created first only to hold the active role, so that neither logger on the shared file has
    // it.
    const int32_t active = create("active.log");
    const int32_t first = create("shared.log");
    const int32_t second = create("shared.log");
    EXPECT_EQ(s::deleteLoggerByName(path("shared.log").c_str()), LOG_OK);
    EXPECT_EQ(loggerRegistry().findLoggerById(first), nullptr);
    EXPECT_NE(loggerRegistry().findLoggerById(second), nullptr);
    EXPECT_EQ(s::getActiveLoggerId(), active);
}

TEST_F(Lifecycle, DeleteAllShutsEveryLoggerDown) {
    const int32_t ids[] = {create("a.log"), create("b.log"), create("c.log")};
    for (const int32_t id : ids) log(id, "last words");
    EXPECT_EQ(s::deleteLoggerAll(), LOG_OK);
    EXPECT_EQ(loggerRegistry().liveCount(), 0);
    EXPECT_EQ(s::getActiveLoggerId(), LOG_NOT_FOUND);
    for (const char* name : {"a.log", "b.log", "c.log"}) {
        EXPECT_EQ(lines(path(name)), (Lines{kStart, "last words", kStop})) << name;
    }
    EXPECT_EQ(s::deleteLoggerAll(), LOG_NOT_FOUND);
    const int32_t next = create("d.log");
    EXPECT_EQ(next, loggerRegistry().createdCount());
    // Three loggers and this one make four: deleting loggers neither lowers the creation count nor
    // frees their ids for reuse.
    EXPECT_EQ(next, before + 4);
    EXPECT_EQ(s::getActiveLoggerId(), next);
}

TEST_F(Lifecycle, DeleteAllGoesOnPastALoggerThatCannotBeShutDown) {
    const int32_t stuck = create("stuck.log");
    const int32_t second = create("b.log");
    const int32_t third = create("c.log");
    // The stuck logger is the first created and the active one, so the deletion has to get past it
    // to reach the other two.
    loseFile(stuck);
    log(second, "b");
    log(third, "c");

    // One failure decides the result, although the other two loggers were deleted and their files
    // completed.
    EXPECT_EQ(s::deleteLoggerAll(), LOG_SYS_ERROR);
    EXPECT_EQ(loggerRegistry().liveCount(), 1);
    EXPECT_NE(loggerRegistry().findLoggerById(stuck), nullptr);
    EXPECT_EQ(loggerRegistry().findLoggerById(second), nullptr);
    EXPECT_EQ(loggerRegistry().findLoggerById(third), nullptr);
    EXPECT_EQ(lines(path("b.log")), (Lines{kStart, "b", kStop}));
    EXPECT_EQ(lines(path("c.log")), (Lines{kStart, "c", kStop}));
    // The stuck logger survives but loses the active role, unlike after a failed single deletion,
    // which leaves it active.
    EXPECT_EQ(s::getActiveLoggerId(), LOG_NOT_FOUND);
}

TEST_F(Lifecycle, LoggerWithoutFileCannotBeDeleted) {
    const int32_t active = create("active.log");
    const int32_t other = create("other.log");
    loseFile(active);
    loseFile(other);
    const std::string lostName = path("missing/lost.log");

    EXPECT_EQ(s::deleteLogger(), LOG_SYS_ERROR);
    EXPECT_EQ(s::deleteLoggerById(active), LOG_SYS_ERROR);
    // Both loggers bear this name since their failed change of file, so the name is found and the
    // error comes from the shutdown.
    EXPECT_EQ(s::deleteLoggerByName(lostName.c_str()), LOG_SYS_ERROR);
    EXPECT_EQ(s::deleteLoggerById(other), LOG_SYS_ERROR);
    EXPECT_EQ(loggerRegistry().liveCount(), 2);
    EXPECT_EQ(s::getActiveLoggerId(), active);

    // Once it has a file again it can go.
    ASSERT_EQ(callInt("changeLoggerLogFileById", other, path("found.log").c_str(), LOG_OVERWRITE),
              LOG_OK);
    EXPECT_EQ(s::deleteLoggerById(other), LOG_OK);
    EXPECT_EQ(s::getActiveLoggerId(), active);
}

}  // namespace
}  // namespace quillet
