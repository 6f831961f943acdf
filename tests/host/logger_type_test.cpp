// The Logger type as the engine uses it: objects the plugin returns and registers, members
// called with the object first, reference counts that end in Dispose, and the save and restore
// of handles. Every member is held against the function it mirrors. On the engine of the
// oldest interface that has the type (18, before AGS 3.5) and on a stand-in of each rule by
// which engines read results and link imports: a handle is what the engine holds of a result,
// which before AGS 3.6.2.7 (64-bit) is not what a bare address returned would be.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

namespace quillet::host_test {
namespace {

using test_support::kStart;
using test_support::kStop;
using test_support::lines;

constexpr int32_t kOk = 0;
constexpr int32_t kNotFound = -4;
constexpr int32_t kOverwrite = 0;
constexpr int32_t kAppend = 1;
constexpr int32_t kOptLevel = 32;
constexpr int32_t kOptFlush = 8;
constexpr int32_t kOptRoom = 256;
constexpr int32_t kOptFrame = 512;
constexpr int32_t kSysError = -2;

const void* asObject(intptr_t value) {
    return reinterpret_cast<const void*>(value);
}

class LoggerType : public PluginTest,
                   public ::testing::WithParamInterface<plugin_host::EngineVersion> {
  protected:
    LoggerType() : PluginTest(GetParam()) {}

    // A member called as the engine calls it: the object first unless it is static.
    EngineResult member(const std::string& name, std::vector<intptr_t> slots = {}) const {
        return call("Logger::" + name, slots);
    }
    EngineResult on(intptr_t self, const std::string& name,
                    std::vector<intptr_t> slots = {}) const {
        slots.insert(slots.begin(), self);
        return member(name, slots);
    }
    // Logger.Create kept in a script variable, as `Logger* log = Logger.Create(...)`.
    intptr_t make(const char* name, int32_t mode = kOverwrite) {
        const intptr_t handle = member("Create", {slot(name), slot(mode)}).held;
        EXPECT_NE(handle, 0) << name;
        EXPECT_TRUE(host.engine.objects.hold(asObject(handle))) << name;
        return handle;
    }
    // A text result as the engine reads it: "(unreadable)" where it would read another address.
    std::string text(const EngineResult& result) const {
        if (!result.asText()) return "(null)";
        if (!result.keptWhole() && !host.engine.objects.isScriptString(result.asText())) {
            return "(unreadable)";
        }
        return result.asText();
    }
    // A String the engine made (CreateScriptString) with `expected`: the engine knows it for a
    // String wherever it lies.
    void expectString(const EngineResult& result, const std::string& expected,
                      const std::string& what) const {
        ASSERT_NE(result.asText(), nullptr) << what;
        EXPECT_TRUE(host.engine.objects.isScriptString(result.asText())) << what;
        EXPECT_STREQ(result.asText(), expected.c_str()) << what;
    }
    void expectNoEngineErrors() const {
        EXPECT_EQ(host.engine.objects.errors, std::vector<std::string>{});
    }
};

// Each row: the member on a's handle, the function on b's id; a and b start alike, so every
// result must be the same, refusals included, and so must the files in the end.
TEST_P(LoggerType, EveryMemberAnswersWhatItsFunctionAnswers) {
    const intptr_t a = make("a.log");
    const int32_t b = create("b.log");
    ASSERT_EQ(on(a, "get_ID").asInt(), 1);
    ASSERT_EQ(b, 2);
    const intptr_t fmt = slot("n=%d s=%s");
    const intptr_t six = slot("%d %d %d %d %d %d");
    const intptr_t empty = slot("");
    const struct Row {
        const char* member;
        std::vector<intptr_t> memberArgs;
        const char* function;
        std::vector<intptr_t> functionArgs;  // after the id
    } rows[] = {
        {"Debug", {fmt, slot(1), slot("x")}, "logById", {slot(0), fmt, slot(1), slot("x")}},
        {"Info", {fmt, slot(2), slot("y")}, "logById", {slot(1), fmt, slot(2), slot("y")}},
        {"Warn", {six, 1, 2, 3, 4, 5, 6}, "logById", {slot(2), six, 1, 2, 3, 4, 5, 6}},
        {"Error", {fmt, slot(3), slot("z")}, "logById", {slot(3), fmt, slot(3), slot("z")}},
        {"Fatal", {fmt, slot(4), slot("w")}, "logById", {slot(4), fmt, slot(4), slot("w")}},
        {"Log", {slot(2), fmt, slot(5), slot("v")}, "logById", {slot(2), fmt, slot(5), slot("v")}},
        {"Warn", {empty}, "logById", {slot(2), empty}},
        {"Log", {slot(9), fmt, slot(6), slot("u")}, "logById", {slot(9), fmt, slot(6), slot("u")}},
        {"set_Options", {slot(kOptLevel)}, "setLoggerOptionsById", {slot(kOptLevel)}},
        {"Info", {slot("levelled")}, "logById", {slot(1), slot("levelled")}},
        {"set_BaseLevel", {slot(7)}, "setLoggerBaseLevelById", {slot(7)}},
        {"set_BaseLevel", {slot(2)}, "setLoggerBaseLevelById", {slot(2)}},
        {"get_BaseLevel", {}, "getLoggerBaseLevelById", {}},
        {"Info", {slot("below the base level")}, "logById", {slot(1), slot("below")}},
        {"set_Prefix", {empty}, "setLoggerPrefixById", {empty}},
        {"set_Prefix", {slot("[p]")}, "setLoggerPrefixById", {slot("[p]")}},
        {"set_BufferSize", {slot(0)}, "setLoggerBufferSizeById", {slot(0)}},
        {"set_BufferSize", {slot(6)}, "setLoggerBufferSizeById", {slot(6)}},
        {"get_BufferSize", {}, "getLoggerBufferSizeById", {}},
        {"get_BufferLinesUsed", {}, "getLoggerBufferLinesUsedById", {}},
        {"Flush", {}, "forceLoggerBufferWriteToDiskById", {}},
        {"get_BufferLinesUsed", {}, "getLoggerBufferLinesUsedById", {}},
        {"Error", {slot("buffered")}, "logById", {slot(3), slot("buffered")}},
        {"ClearBuffer", {}, "clearLoggerBufferById", {}},
        {"set_Enabled", {slot(0)}, "setLoggerStatusById", {slot(0)}},
        {"Fatal", {slot("while off")}, "logById", {slot(4), slot("while off")}},
        {"set_Enabled", {slot(1)}, "setLoggerStatusById", {slot(1)}},
        {"ChangeFile", {empty, slot(kAppend)}, "changeLoggerLogFileById", {empty, slot(kAppend)}},
        {"ChangeFile",
         {slot("a2.log"), slot(5)},
         "changeLoggerLogFileById",
         {slot("b2.log"), slot(5)}},
        {"ChangeFile",
         {slot("a2.log"), slot(kOverwrite)},
         "changeLoggerLogFileById",
         {slot("b2.log"), slot(kOverwrite)}},
        {"Warn", {slot("in the second file")}, "logById", {slot(2), slot("in the second file")}},
        {"set_FileLimit", {slot(-1)}, "setLoggerFileLimitById", {slot(-1), slot(1)}},
        {"set_FileLimit", {slot(64)}, "setLoggerFileLimitById", {slot(64), slot(1)}},
        {"get_FileLimit", {}, "getLoggerFileLimitById", {}},
        {"set_FilesKept", {slot(10)}, "setLoggerFileLimitById", {slot(64), slot(10)}},
        {"set_FilesKept", {slot(3)}, "setLoggerFileLimitById", {slot(64), slot(3)}},
        {"get_FileLimit", {}, "getLoggerFileLimitById", {}},
        {"MakeActive", {}, "setActiveLoggerById", {}},
        {"Close", {}, "deleteLoggerById", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.member);
        std::vector<intptr_t> functionArgs = row.functionArgs;
        functionArgs.insert(functionArgs.begin(), slot(b));
        const EngineResult expected = call(row.function, functionArgs);
        const EngineResult got = on(a, row.member, row.memberArgs);
        expectInt(got, expected.asInt(), row.member);
    }
    // Both loggers saw the same calls, so their files hold the same lines.
    const std::vector<std::string> first = lines("a.log");
    EXPECT_EQ(first, lines("b.log"));
    EXPECT_EQ(first.front(), kStart);
    EXPECT_EQ(lines("a2.log"), lines("b2.log"));
    EXPECT_EQ(lines("a2.log").back(), kStop);
    expectNoEngineErrors();
}

// The getters that have no function of their own, and the texts, read off the same logger.
TEST_P(LoggerType, GettersReadTheLoggerTheFunctionsSee) {
    const intptr_t log = make("game.log");
    const int32_t id = on(log, "get_ID").asInt();
    ASSERT_EQ(id, call("getLoggerIdByName", {slot("game.log")}).asInt());
    ASSERT_EQ(call("setLoggerOptionsById", {slot(id), slot(kOptLevel | 2)}).asInt(), kOk);
    expectInt(on(log, "get_Options"), kOptLevel | 2, "Options");
    ASSERT_EQ(call("setLoggerStatusById", {slot(id), slot(0)}).asInt(), kOk);
    expectInt(on(log, "get_Enabled"), 0, "Enabled off");
    ASSERT_EQ(call("setLoggerStatusById", {slot(id), slot(5)}).asInt(), kOk);
    expectInt(on(log, "get_Enabled"), 1, "any non-zero status is on");
    ASSERT_EQ(call("setLoggerFileLimitById", {slot(id), slot(10), slot(2)}).asInt(), kOk);
    expectInt(on(log, "get_FileLimit"), 10, "FileLimit");
    expectInt(on(log, "get_FilesKept"), 2, "FilesKept");
    expectInt(on(log, "get_Valid"), 1, "Valid");
    expectString(on(log, "get_FileName"), "game.log", "FileName");
    expectString(on(log, "get_Prefix"), text(call("getLoggerPrefixById", {slot(id)})), "Prefix");
}

// Options takes the room and the frame as it takes the others: the line shows where the
// engine's events said the game is.
TEST_P(LoggerType, OptionsTakeTheRoomAndTheFrame) {
    const intptr_t log = make("placed.log");
    const int32_t options = kOptRoom | kOptFrame | kOptLevel;
    on(log, "set_Options", {slot(options)});
    expectInt(on(log, "get_Options"), options, "Options");
    host.enterRoom(4);
    host.drawFrames(2);
    expectInt(on(log, "Warn", {slot("%s"), slot("placed")}), kOk, "Warn");
    expectInt(on(log, "Close"), kOk, "Close");
    EXPECT_EQ(lines("placed.log"),
              (std::vector<std::string>{kStart, "[ room 4 frame 2 ] WARN placed", kStop}));
    expectNoEngineErrors();
}

// The type and the functions see the same loggers, and a logger has one handle at a time.
TEST_P(LoggerType, OneHandlePerLoggerWhicheverWayItIsFound) {
    expectInt(member("get_Active"), 0, "no logger: Active is null");
    expectInt(member("Find", {slot("a.log")}), 0, "Find with no logger");
    const intptr_t a = make("a.log");
    EXPECT_EQ(member("Find", {slot("a.log")}).held, a);
    EXPECT_EQ(member("FindById", {slot(1)}).held, a);
    EXPECT_EQ(member("get_Active").held, a) << "the first logger is active";
    expectInt(member("Find", {slot("none.log")}), 0, "Find of no such name");
    expectInt(member("FindById", {slot(99)}), 0, "FindById of no such id");
    expectInt(member("FindById", {slot(-1)}), 0, "FindById of no id");

    // A second logger on a used name, not made active; a function finds the first by name.
    const intptr_t again = make("a.log", kAppend);
    EXPECT_NE(again, a);
    EXPECT_EQ(on(again, "get_ID").asInt(), 2);
    EXPECT_EQ(member("get_Active").held, a);
    EXPECT_EQ(member("Find", {slot("a.log")}).held, a);

    // Loggers the functions make have handles, and those the type makes are the functions'.
    const int32_t c = create("c.log");
    const intptr_t byId = member("FindById", {slot(c)}).held;
    ASSERT_NE(byId, 0);
    EXPECT_EQ(member("Find", {slot("c.log")}).held, byId);
    ASSERT_EQ(call("setActiveLoggerById", {slot(c)}).asInt(), kOk);
    EXPECT_EQ(member("get_Active").held, byId);
    ASSERT_EQ(call("logByName", {slot("a.log"), slot(2), slot("from a function")}).asInt(), kOk);
    expectInt(on(a, "get_BufferLinesUsed"), 2, "the start marker and the line");

    // Refused: null, and no logger made.
    expectInt(member("Create", {slot(""), slot(kAppend)}), 0, "empty name");
    expectInt(member("Create", {slot("x.log"), slot(7)}), 0, "no such mode");
    expectInt(member("Create", {slot("no/such/folder/x.log"), slot(kAppend)}), 0, "no folder");
    expectInt(call("getLoggerIdByName", {slot("x.log")}), kNotFound, "nothing made");
    expectNoEngineErrors();
}

// A closed logger's handle stays a valid handle that leads nowhere.
TEST_P(LoggerType, AClosedHandleAnswersNotFoundWithoutLookingAtItsArguments) {
    const intptr_t a = make("a.log");
    const intptr_t b = make("b.log");
    ASSERT_EQ(call("deleteLoggerById", {slot(on(b, "get_ID").asInt())}).asInt(), kOk);
    ASSERT_EQ(on(a, "Close").asInt(), kOk);
    create("other.log");  // so that a refusal for having no logger at all cannot pass for it
    const intptr_t fmt = slot("%d");
    const struct {
        const char* member;
        std::vector<intptr_t> args;
    } rows[] = {
        {"Debug", {fmt, slot(1)}},
        {"Info", {fmt, slot(1)}},
        {"Warn", {slot("")}},
        {"Error", {fmt}},
        {"Fatal", {fmt}},
        {"Log", {slot(99), fmt}},
        {"Flush", {}},
        {"ClearBuffer", {}},
        {"ChangeFile", {slot(""), slot(9)}},
        {"ChangeFile", {slot("again.log"), slot(kAppend)}},
        {"MakeActive", {}},
        {"Close", {}},
        {"get_Options", {}},
        {"set_Options", {slot(1)}},
        {"get_BaseLevel", {}},
        {"set_BaseLevel", {slot(99)}},
        {"set_Prefix", {slot("")}},
        {"get_BufferSize", {}},
        {"set_BufferSize", {slot(0)}},
        {"get_BufferLinesUsed", {}},
        {"set_Enabled", {slot(1)}},
        {"get_ID", {}},
        {"get_FileLimit", {}},
        {"set_FileLimit", {slot(-1)}},
        {"get_FilesKept", {}},
        {"set_FilesKept", {slot(99)}},
    };
    for (intptr_t closed : {a, b}) {
        for (const auto& row : rows) {
            expectInt(on(closed, row.member, row.args), kNotFound, row.member);
        }
        expectInt(on(closed, "get_Valid"), 0, "Valid");
        expectInt(on(closed, "get_Enabled"), 0, "Enabled");
        expectString(on(closed, "get_FileName"), "", "FileName");
        expectString(on(closed, "get_Prefix"), "", "Prefix");
        EXPECT_TRUE(host.engine.objects.isLive(asObject(closed)));
    }
    expectInt(member("Find", {slot("a.log")}), 0, "closed: not found by name");
    EXPECT_FALSE(std::filesystem::exists("again.log"));
    EXPECT_EQ(lines("a.log"), (std::vector<std::string>{kStart, kStop}));
    expectNoEngineErrors();
}

// When the script lets go of a handle the handle goes, and the logger lives on.
TEST_P(LoggerType, DisposeReleasesTheHandleAndLeavesTheLogger) {
    const intptr_t a = make("a.log");
    ASSERT_TRUE(host.engine.objects.release(asObject(a)));
    if (host.engine.release().releasesDroppedObjectsAtNextFrame()) {
        EXPECT_TRUE(host.engine.objects.isLive(asObject(a))) << "until the next frame";
        host.drawFrames(1);
    }
    EXPECT_FALSE(host.engine.objects.isLive(asObject(a)));
    EXPECT_EQ(host.engine.objects.callbackCalls, std::vector<std::string>{"Dispose(false) -> 1"});
    expectInt(on(a, "Info", {slot("through a disposed handle")}), kNotFound, "disposed");
    expectInt(call("logById", {slot(1), slot(1), slot("still here")}), kOk, "the logger lives");

    // Found again, it gets a handle the engine is given afresh.
    const intptr_t again = member("Find", {slot("a.log")}).held;
    ASSERT_NE(again, 0);
    EXPECT_TRUE(host.engine.objects.hold(asObject(again)));
    expectInt(on(again, "Warn", {slot("through the new handle")}), kOk, "new handle");

    // With force (quit, a script error, a restore) every handle goes; no logger is touched.
    const intptr_t b = make("b.log");
    host.engine.objects.disposeAll(true);
    EXPECT_EQ(host.engine.objects.liveCount(), 0u);
    expectInt(call("getLoggerBufferLinesUsedById", {slot(1)}), 3, "a keeps its lines");
    expectInt(call("getLoggerIdByName", {slot("b.log")}), 2, "b is there");
    expectInt(on(b, "get_ID"), kNotFound, "the forced-out handle is no handle now");
    const std::vector<std::string> calls = host.engine.objects.callbackCalls;
    EXPECT_EQ(std::set<std::string>(calls.begin() + 1, calls.end()),
              std::set<std::string>{"Dispose(true) -> 1"});
    EXPECT_EQ(calls.size(), 3u);
    expectNoEngineErrors();
}

// Where the handles of a 64-bit engine lie: never between 2 and 4 GiB, where it loses an
// address; above 4 GiB, or below 2 GiB for one that keeps 32 bits of a result.
void expectWhereTheEngineKeepsIt(const plugin_host::FakeEngine& engine, intptr_t handle,
                                 const std::string& what) {
    if (!kWidePointers) return;
    const auto at = static_cast<uint64_t>(handle);
    if (engine.readsResultsItsOwnWay()) {
        EXPECT_LT(at, uint64_t{1} << 31) << what;
    } else {
        EXPECT_GE(at, uint64_t{1} << 32) << what;
    }
}

TEST_P(LoggerType, HandlesLieWhereEveryEngineCanKeepThem) {
    for (int i = 0; i < 100; ++i) {
        const std::string name = "h" + std::to_string(i) + ".log";
        expectWhereTheEngineKeepsIt(host.engine, make(name.c_str()), name);
    }
    expectNoEngineErrors();
}

// A member that answers null says why in getLastLoggerError, as it has no code to answer: a
// script's next call on that null would stop the game. Each row's reason differs from the
// last, so a reason left over from before cannot pass for it.
TEST_P(LoggerType, EveryNullAMemberAnswersLeavesItsReason) {
    const struct {
        const char* what;
        const char* member;
        std::vector<intptr_t> args;
        const char* reason;  // the whole reason, or its start when it ends in ": "
    } rows[] = {
        {"no logger to be active", "get_Active", {}, "no logger is active"},
        {"an empty name", "Create", {slot(""), slot(kAppend)}, "the name is empty"},
        {"no such mode",
         "Create",
         {slot("x.log"), slot(7)},
         "x.log: the mode is 7, neither LOG_OVERWRITE (0) nor LOG_APPEND (1)"},
        {"a file that cannot be opened",
         "Create",
         {slot("no/such/x.log"), slot(kAppend)},
         "no/such/x.log: "},
        {"a null name", "Find", {slot(nullptr)}, "the name is empty"},
        {"no logger of that name", "Find", {slot("none.log")}, "none.log: no logger has this name"},
        {"no logger of that id", "FindById", {slot(99)}, "no logger has the id 99"},
        {"a negative id", "FindById", {slot(-1)}, "no logger has the id -1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        expectInt(member(row.member, row.args), 0, row.member);
        const std::string reason = text(call("getLastLoggerError"));
        const std::string expected = row.reason;
        if (expected.size() > 2 && expected.compare(expected.size() - 2, 2, ": ") == 0) {
            EXPECT_EQ(reason.rfind(expected, 0), 0u) << reason;
            EXPECT_GT(reason.size(), expected.size()) << reason;
        } else {
            EXPECT_EQ(reason, expected);
        }
    }
    // A logger there, but none active any more.
    const int32_t first = create("a.log");
    create("b.log");
    ASSERT_EQ(call("deleteLoggerById", {slot(first)}).asInt(), kOk);
    ASSERT_EQ(call("getActiveLoggerId").asInt(), kNotFound);
    expectInt(member("get_Active"), 0, "Active");
    EXPECT_EQ(text(call("getLastLoggerError")), "no logger is active");
    // What answers a handle leaves the reason as it was.
    EXPECT_NE(member("Find", {slot("b.log")}).held, 0);
    EXPECT_EQ(text(call("getLastLoggerError")), "no logger is active");
}

// Strings are the engine's: they keep their text when the logger changes.
TEST_P(LoggerType, TextsAreTheEnginesStringsThatOutliveChanges) {
    const intptr_t log = make("first.log");
    ASSERT_EQ(on(log, "set_Prefix", {slot("[one]")}).asInt(), kOk);
    const EngineResult name = on(log, "get_FileName");
    const EngineResult prefix = on(log, "get_Prefix");
    ASSERT_EQ(on(log, "ChangeFile", {slot("second.log"), slot(kOverwrite)}).asInt(), kOk);
    ASSERT_EQ(on(log, "set_Prefix", {slot("[two]")}).asInt(), kOk);
    expectString(name, "first.log", "the earlier FileName");
    expectString(prefix, "[one]", "the earlier Prefix");
    expectString(on(log, "get_FileName"), "second.log", "FileName now");
    expectString(on(log, "get_Prefix"), "[two]", "Prefix now");
}

// Before interface 18 the engine lacks services the type needs: no handle is made, and
// Create makes no logger that no script value could reach.
class LoggerTypeOnOldEngine : public PluginTest {
  protected:
    LoggerTypeOnOldEngine() : PluginTest(17) {}
};

TEST_F(LoggerTypeOnOldEngine, CreateAnswersNullAndMakesNoLogger) {
    expectInt(call("Logger::Create", {slot("a.log"), slot(kAppend)}), 0, "Create");
    expectTextAsRead(host.engine, call("getLastLoggerError"),
                     "this engine has no Logger type (interface 17)", "Create's reason");
    expectInt(call("getActiveLoggerId"), kNotFound, "no logger");
    create("b.log");
    ASSERT_EQ(call("Logger::FindById", {slot(99)}).asInt(), 0);
    expectInt(call("Logger::Find", {slot("b.log")}), 0, "Find");
    expectTextAsRead(host.engine, call("getLastLoggerError"),
                     "this engine has no Logger type (interface 17)", "Find's reason");
}

// A save keeps each handle's logger id; a restore, in the engine's order, disposes of every
// handle and rebuilds the saved ones through the reader before the loggers come back, so that
// each leads to the logger of its id, or to none for a handle whose logger was closed.
TEST_P(LoggerType, HandlesComeBackFromASavedGame) {
    make("a.log");
    const intptr_t closed = make("closed.log");
    ASSERT_EQ(on(closed, "Close").asInt(), kOk);
    make("b.log");
    ASSERT_EQ(host.engine.objects.readerTypes, std::vector<std::string>{"Logger"});

    ASSERT_TRUE(host.saveGame(1));
    const std::vector<plugin_host::SavedObject>& saved = host.savedGames.at(1).objects;
    ASSERT_EQ(saved.size(), 3u);
    for (const plugin_host::SavedObject& object : saved) EXPECT_EQ(object.type, "Logger");
    ASSERT_TRUE(host.savedGames.at(1).pluginData.has_value());

    host.engine.objects.callbackCalls.clear();
    ASSERT_TRUE(host.restoreGame(1));
    expectNoEngineErrors();
    EXPECT_EQ(
        host.engine.objects.callbackCalls,
        (std::vector<std::string>{"Dispose(true) -> 1", "Dispose(true) -> 1", "Dispose(true) -> 1",
                                  "Unserialize", "Unserialize", "Unserialize"}));
    ASSERT_EQ(host.engine.objects.liveCount(), 3u);
    std::vector<int32_t> ids;
    for (const plugin_host::SavedObject& object : saved) {
        const intptr_t handle =
            reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(object.key));
        ASSERT_NE(handle, 0);
        expectWhereTheEngineKeepsIt(host.engine, handle, "rebuilt");
        ids.push_back(on(handle, "get_ID").asInt());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, kNotFound, 3}));
    // The rebuilt handles are the loggers' handles now.
    const intptr_t found = member("Find", {slot("b.log")}).held;
    EXPECT_EQ(found, reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(saved[2].key)));
}

// Another run of the game begins its ids at 1 again, and its logger of id 1 is another file.
// The save's handles lead to the loggers the save knew all the same: the one closed after the
// save is back, the one closed before it stays closed, though id 1 was live before the restore.
TEST_P(LoggerType, HandlesLeadToTheSavedLoggersInAnotherRunOfTheGame) {
    const intptr_t gone = make("gone.log");
    const intptr_t story = make("story.log");
    ASSERT_EQ(on(gone, "Close").asInt(), kOk);
    const int32_t goneKey = host.engine.objects.keyByAddress(asObject(gone));
    const int32_t storyKey = host.engine.objects.keyByAddress(asObject(story));
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_EQ(on(story, "Close").asInt(), kOk);

    host.stop();
    std::string error;
    ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    const intptr_t other = make("other.log");
    ASSERT_EQ(on(other, "get_ID").asInt(), 1);
    ASSERT_TRUE(host.restoreGame(1));
    expectNoEngineErrors();

    const intptr_t storyNow =
        reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(storyKey));
    const intptr_t goneNow = reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(goneKey));
    ASSERT_NE(storyNow, 0);
    ASSERT_NE(goneNow, 0);
    expectInt(on(storyNow, "get_ID"), 2, "the saved logger's id");
    expectString(on(storyNow, "get_FileName"), "story.log", "the saved logger's file");
    EXPECT_EQ(member("Find", {slot("story.log")}).held, storyNow) << "one handle per logger";
    expectInt(on(storyNow, "Warn", {slot("after the restore")}), kOk, "Warn");
    expectInt(on(goneNow, "get_Valid"), 0, "closed before the save");
    expectInt(on(goneNow, "Warn", {slot("nowhere")}), kNotFound, "closed before the save");
    expectString(on(goneNow, "get_FileName"), "", "closed before the save");
    expectInt(member("Find", {slot("other.log")}), 0, "the new run's logger, not in the save");

    ASSERT_EQ(on(storyNow, "Close").asInt(), kOk);
    EXPECT_EQ(lines("story.log"),
              (std::vector<std::string>{kStart, kStop, kStart, "---- Saved Game Restored ----",
                                        "after the restore", kStop}));
    EXPECT_EQ(lines("gone.log"), (std::vector<std::string>{kStart, kStop}));
}

// An attribute gives the script no result: where its setter meets a system error, the reason
// is left for getLastLoggerError as the function's would be.
TEST_P(LoggerType, ASetterThatMeetsASystemErrorLeavesItsReason) {
#ifndef _WIN32
    // With LOG_OPT_FLUSH a write-out reaches the system, which has no room for it.
    const intptr_t full = make(test_support::kFullDisk, kAppend);
    on(full, "set_Options", {slot(kOptFlush)});
    ASSERT_EQ(text(call("getLastLoggerError")), "") << "no write-out yet";
    on(full, "set_BufferSize", {slot(1)});
    EXPECT_EQ(text(call("getLastLoggerError")), "/dev/full: no space left on the disk (errno 28)");
#endif
    // A method's refusal tells its reason the same way.
    std::ofstream(dir.path("plain")) << "a file, not a folder\n";
    const intptr_t moved = make("moved.log");
    expectInt(on(moved, "ChangeFile", {slot("plain/game.log"), slot(kOverwrite)}), kSysError,
              "ChangeFile");
    EXPECT_EQ(text(call("getLastLoggerError")).rfind("plain/game.log: ", 0), 0u)
        << text(call("getLastLoggerError"));
}

// Saved bytes come from a file on the player's disk: whatever they are, the reader registers a
// handle (one that leads to no logger when they are not a handle's) and nothing breaks.
TEST_P(LoggerType, DamagedSavedHandlesAreRebuiltClosed) {
    make("a.log");
    std::vector<plugin_host::SavedObject> saved = host.engine.objects.save();
    ASSERT_EQ(saved.size(), 1u);
    const std::string good = saved[0].bytes;
    ASSERT_GE(good.size(), 12u);
    const std::string damaged[] = {
        "",
        good.substr(0, 11),
        good.substr(0, good.size() - 1),
        good + "x",
        "XLH1" + good.substr(4),
        good.substr(0, 4) + std::string("\xff\xff\xff\xff", 4) + good.substr(8),
        good.substr(0, 8) + std::string("\xff\xff\xff\x7f", 4) + good.substr(12),
    };
    int32_t key = 100;
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        saved = {{key++, "Logger", bytes, 1}};
        host.engine.objects.restore(saved);
        expectNoEngineErrors();
        const intptr_t handle =
            reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(key - 1));
        ASSERT_NE(handle, 0);
        expectInt(on(handle, "get_Valid"), 0, "Valid");
    }
    // The good bytes still lead to the logger.
    host.engine.objects.restore({{key, "Logger", good, 1}});
    const intptr_t handle = reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(key));
    expectInt(on(handle, "get_ID"), 1, "the saved handle");
}

// A message member takes the format and up to 7 values: 9 slots with the object, the most
// the engine passes (logById, with the id and the level, has room for 6).
TEST_P(LoggerType, MessagesTakeTheMostArgumentsTheEngineCanPass) {
    const intptr_t log = make("many.log");
    expectInt(on(log, "Log", {slot(1), slot("%d %d %d %d %d %d"), 1, 2, 3, 4, 5, 6}), kOk, "Log");
    expectInt(on(log, "Warn", {slot("%d %d %d %d %d %d %d"), 1, 2, 3, 4, 5, 6, 7}), kOk, "Warn");
    ASSERT_EQ(on(log, "Close").asInt(), kOk);
    EXPECT_EQ(lines("many.log"),
              (std::vector<std::string>{kStart, "1 2 3 4 5 6", "1 2 3 4 5 6 7", kStop}));
}

// Whatever way a member hands a script a handle (a new one, one already held, one rebuilt from
// a saved game), the engine must hold the object it knows, which leads to the logger asked for:
// a bare address comes back cut on a 64-bit engine before AGS 3.6.2.7.
TEST_P(LoggerType, EveryHandleAMemberReturnsIsTheObjectTheEngineKnows) {
    const auto expectHandleOn = [this](const EngineResult& result, int32_t id,
                                       const std::string& what) {
        ASSERT_NE(result.held, 0) << what;
        EXPECT_TRUE(host.engine.objects.isLive(result.asObject()))
            << what << ": the engine holds 0x" << std::hex << static_cast<uint64_t>(result.held)
            << " of 0x" << static_cast<uint64_t>(result.raw);
        expectInt(on(result.held, "get_ID"), id, what);
    };
    const EngineResult created = member("Create", {slot("a.log"), slot(kOverwrite)});
    expectHandleOn(created, 1, "Create");
    ASSERT_TRUE(host.engine.objects.hold(created.asObject()));
    expectHandleOn(member("Find", {slot("a.log")}), 1, "Find");
    expectHandleOn(member("FindById", {slot(1)}), 1, "FindById");
    expectHandleOn(member("get_Active"), 1, "Active");

    // A logger of the functions' gets its first handle from whichever member finds it.
    const int32_t b = create("b.log");
    ASSERT_EQ(call("setActiveLoggerById", {slot(b)}).asInt(), kOk);
    expectHandleOn(member("get_Active"), b, "Active, a new handle");
    expectHandleOn(member("Find", {slot("b.log")}), b, "Find, the same");

    // The save collects b's handle, which no variable holds, and keeps a's under its key.
    const int32_t key = host.engine.objects.keyByAddress(created.asObject());
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_TRUE(host.restoreGame(1));
    const EngineResult restored = member("Find", {slot("a.log")});
    expectHandleOn(restored, 1, "Find, after the restore");
    EXPECT_EQ(restored.held, reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(key)));
    expectHandleOn(member("FindById", {slot(1)}), 1, "FindById, after the restore");
    expectHandleOn(member("get_Active"), b, "Active, after the restore");
    expectNoEngineErrors();
}

// A game's script imports a method as Logger::NAME^N, N its parameters and 100 more for one
// that takes `...`, an attribute's accessors by their bare names; each import must link to
// the member's function on this engine (before AGS 3.6.2.4 a suffix of three digits is not
// stripped), or the game does not start. Read off the header the editor is given.
TEST_P(LoggerType, EveryMemberLinksUnderTheNameAScriptImportsItBy) {
    const std::string header = host.header();
    const std::size_t block = header.find("builtin managed struct Logger");
    ASSERT_NE(block, std::string::npos);
    std::vector<std::string> imports;
    std::vector<std::string> variadic;
    for (std::size_t at = header.find("import ", block); at != std::string::npos;
         at = header.find("import ", at + 1)) {
        const std::string line = header.substr(at, header.find(';', at) - at);
        if (line.find(" attribute ") != std::string::npos) continue;
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        ASSERT_NE(open, std::string::npos) << line;
        const std::size_t space = line.rfind(' ', open);
        const std::string name = line.substr(space + 1, open - space - 1);
        const std::string parameters = line.substr(open + 1, close - open - 1);
        int count = parameters.empty() ? 0 : 1;
        for (char c : parameters) count += c == ',' ? 1 : 0;
        const bool takesMore = parameters.find("...") != std::string::npos;
        const std::string imported =
            "Logger::" + name + "^" + std::to_string(takesMore ? 100 + count - 1 : count);
        imports.push_back(imported);
        if (takesMore) variadic.push_back(imported);
        EXPECT_EQ(host.engine.linkImport(imported), host.function("Logger::" + name)) << imported;
        EXPECT_NE(host.engine.linkImport(imported), nullptr) << imported;
    }
    EXPECT_EQ(variadic, (std::vector<std::string>{"Logger::Debug^101", "Logger::Info^101",
                                                  "Logger::Warn^101", "Logger::Error^101",
                                                  "Logger::Fatal^101", "Logger::Log^102"}));
    EXPECT_EQ(imports.size(), 14u);

    // Called through what they link to, the messages reach the logger.
    const intptr_t log = make("linked.log");
    for (const std::string& imported : variadic) {
        void* linked = host.engine.linkImport(imported);
        if (!linked) continue;
        const bool levelled = imported == "Logger::Log^102";
        const std::vector<intptr_t> slots =
            levelled ? std::vector<intptr_t>{log, slot(1), slot("%s"), slot(imported.c_str())}
                     : std::vector<intptr_t>{log, slot("%s"), slot(imported.c_str())};
        expectInt(host.engine.callScript(linked, slots.data(), slots.size()), kOk, imported);
    }
    ASSERT_EQ(on(log, "Close").asInt(), kOk);
    std::vector<std::string> expected = {kStart};
    expected.insert(expected.end(), variadic.begin(), variadic.end());
    expected.push_back(kStop);
    EXPECT_EQ(lines("linked.log"), expected);
}

// A saved handle holds its logger's id and name, and leads to a logger only when it is the one
// the save knew: the one the registry's restore brought back, or, when the restore was refused
// or the save holds no Quillet data, a live logger bearing both. In the engine's order the
// handles are rebuilt before the registry's data comes (RESTOREGAME, none for a save without
// it) and POSTRESTOREGAME comes last, so no rebuilt handle can be judged at its rebuilding.
// Once it leads to a logger it stays that logger's, whatever file the logger changes to.
// The rule is the same on every engine, and each row runs the game afresh: on one engine, so
// that this suite's many loads of the plugin (each keeps its storage mapped) grow by no more.
class SavedHandles : public LoggerType {};

TEST_P(SavedHandles, LeadOnlyToTheLoggerTheSaveKnew) {
    enum class Save { Whole, Damaged, WithoutQuilletData };
    const struct Row {
        const char* what;
        Save save;
        bool runAgain;            // the player quits and starts the game again before the restore
        const char* nowAtId1;     // the file id 1 has at the restore (null: none is live)
        const char* leadsToFile;  // the file the handle leads to (null: a closed handle)
    } rows[] = {
        {"whole, another run whose id 1 is another file", Save::Whole, true, "y.log", "story.log"},
        {"whole, the same run, the logger on another file since", Save::Whole, false, "y.log",
         "story.log"},
        {"damaged, another run whose id 1 is another file", Save::Damaged, true, "y.log", nullptr},
        {"no Quillet data, another run whose id 1 is another file", Save::WithoutQuilletData, true,
         "y.log", nullptr},
        {"damaged, another run whose id 1 bears the saved name", Save::Damaged, true, "story.log",
         "story.log"},
        {"no Quillet data, another run with no logger", Save::WithoutQuilletData, true, nullptr,
         nullptr},
        {"damaged, the same run, the logger as saved", Save::Damaged, false, "story.log",
         "story.log"},
        {"no Quillet data, the same run, the logger as saved", Save::WithoutQuilletData, false,
         "story.log", "story.log"},
        {"damaged, the same run, the logger on another file since", Save::Damaged, false, "y.log",
         nullptr},
        {"no Quillet data, the same run, the logger on another file since",
         Save::WithoutQuilletData, false, "y.log", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string error;
        host.stop();
        host.savedGames.clear();
        ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
        const intptr_t story = make("story.log");
        ASSERT_EQ(on(story, "get_ID").asInt(), 1);
        const int32_t key = host.engine.objects.keyByAddress(asObject(story));
        ASSERT_TRUE(host.saveGame(1));
        std::optional<std::vector<unsigned char>>& data = host.savedGames.at(1).pluginData;
        ASSERT_TRUE(data.has_value());
        if (row.save == Save::Damaged) data->resize(20);
        if (row.save == Save::WithoutQuilletData) data.reset();

        if (row.runAgain) {
            host.stop();
            ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
            if (row.nowAtId1) {
                ASSERT_EQ(create(row.nowAtId1), 1);
            }
        } else if (std::string(row.nowAtId1) != "story.log") {
            ASSERT_EQ(call("changeLoggerLogFileById", {slot(1), slot(row.nowAtId1), slot(kAppend)})
                          .asInt(),
                      kOk);
        }
        ASSERT_TRUE(host.restoreGame(1));
        expectNoEngineErrors();
        const intptr_t rebuilt = reinterpret_cast<intptr_t>(host.engine.objects.addressByKey(key));
        ASSERT_NE(rebuilt, 0);
        if (!row.leadsToFile) {
            expectInt(on(rebuilt, "get_Valid"), 0, "a closed handle");
            expectInt(on(rebuilt, "Warn", {slot("nowhere")}), kNotFound, "a closed handle");
            if (row.nowAtId1) {
                // The logger of id 1 lives on, and has a handle of its own.
                const intptr_t found = member("FindById", {slot(1)}).held;
                ASSERT_NE(found, 0);
                EXPECT_NE(found, rebuilt);
                expectString(on(found, "get_FileName"), row.nowAtId1, "the live logger");
            }
            continue;
        }
        // The handle was judged by the restore, before the script ran on: a change of file,
        // even before the handle's first use, is no reason to let go of the logger.
        EXPECT_EQ(text(call("getLoggerNameById", {slot(1)})), row.leadsToFile);
        ASSERT_EQ(
            call("changeLoggerLogFileById", {slot(1), slot("again.log"), slot(kAppend)}).asInt(),
            kOk);
        expectInt(on(rebuilt, "get_ID"), 1, "the saved logger");
        expectString(on(rebuilt, "get_FileName"), "again.log", "the saved logger");
        EXPECT_EQ(member("FindById", {slot(1)}).held, rebuilt) << "one handle per logger";
        expectInt(on(rebuilt, "ChangeFile", {slot("moved.log"), slot(kAppend)}), kOk, "ChangeFile");
        expectInt(on(rebuilt, "get_Valid"), 1, "after its own change of file");
    }
}

// Handles by the thousand, past the store's first step of 2048: on an engine of each address
// rule, and on 4.0, which lets go of a dropped handle only at the next frame.
class ManyHandles : public LoggerType {};

// The handles grow with the loggers: each lies where the engine keeps it, leads to its own
// logger, and stays where it was while the store grows.
TEST_P(ManyHandles, EveryLoggerHasOneHoweverManyThereAre) {
    constexpr int kLoggers = 2200;
    std::vector<intptr_t> held;
    for (int i = 0; i < kLoggers; ++i) {
        const EngineResult made = member("Create", {slot("many.log"), slot(kAppend)});
        ASSERT_NE(made.held, 0) << "logger " << i + 1 << ": " << text(call("getLastLoggerError"));
        ASSERT_TRUE(host.engine.objects.hold(made.asObject()));
        held.push_back(made.held);
        // Each logger lets go of its file and lives on without one: the files a process may
        // have open are the system's limit (1024 by default on Linux), not what is tried here.
        ASSERT_EQ(on(made.held, "ChangeFile", {slot("missing/many.log"), slot(kAppend)}).asInt(),
                  kSysError);
    }
    EXPECT_EQ(std::set<intptr_t>(held.begin(), held.end()).size(), held.size());
    for (int i = 0; i < kLoggers; ++i) {
        expectWhereTheEngineKeepsIt(host.engine, held[i], "handle " + std::to_string(i + 1));
        ASSERT_EQ(on(held[i], "get_ID").asInt(), i + 1);
    }
    EXPECT_EQ(member("FindById", {slot(kLoggers)}).held, held.back());
    expectInt(on(held.back(), "ChangeFile", {slot("many.log"), slot(kAppend)}), kOk, "ChangeFile");
    expectInt(on(held.back(), "Warn", {slot("the last")}), kOk, "Warn");
    expectInt(on(held.back(), "Close"), kOk, "Close");
    const std::vector<std::string> written = lines("many.log");
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(written.end() - 3, written.end()),
              (std::vector<std::string>{kStart, "the last", kStop}));
    expectNoEngineErrors();
}

// A game may drop handles and make new ones by the thousand in one frame. AGS 4.0 lets go of a
// dropped handle only at the next frame, so until then the dropped and the new ones are all
// there; then every one is let go of, and the next frame's handles take their entries.
TEST_P(ManyHandles, DroppedAndMadeByTheThousandInOneFrameAllWork) {
    constexpr int kMade = 2200;
    const bool releasedLater = host.engine.release().releasesDroppedObjectsAtNextFrame();
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        for (int i = 0; i < kMade; ++i) {
            // Logger* one = Logger.Create("one.log"); one.Warn(...); one.Close(); one = null;
            const EngineResult made = member("Create", {slot("one.log"), slot(kAppend)});
            ASSERT_NE(made.held, 0)
                << "handle " << i + 1 << ": " << text(call("getLastLoggerError"));
            ASSERT_TRUE(host.engine.objects.hold(made.asObject()));
            ASSERT_EQ(on(made.held, "Warn", {slot("%d"), slot(i)}).asInt(), kOk);
            ASSERT_EQ(on(made.held, "Close").asInt(), kOk);
            ASSERT_TRUE(host.engine.objects.release(made.asObject()));
        }
        EXPECT_EQ(host.engine.objects.liveCount(), releasedLater ? kMade : 0u);
        host.drawFrames(1);
        EXPECT_EQ(host.engine.objects.liveCount(), 0u);
    }
    // Each logger's start marker, its line and its stop marker.
    EXPECT_EQ(lines("one.log").size(), 2u * kMade * 3);
    expectNoEngineErrors();
}

std::vector<plugin_host::EngineVersion> typeEngines() {
    std::vector<plugin_host::EngineVersion> engines = {plugin_host::EngineVersion::ofInterface(18)};
    for (const plugin_host::EngineVersion& release : releasesOfEachRule()) {
        engines.push_back(release);
    }
    return engines;
}

INSTANTIATE_TEST_SUITE_P(Engines, LoggerType, ::testing::ValuesIn(typeEngines()), versionName);
INSTANTIATE_TEST_SUITE_P(Engines, ManyHandles,
                         ::testing::Values(*plugin_host::EngineVersion::ofRelease("3.6.0.60"),
                                           *plugin_host::EngineVersion::ofRelease("3.6.3"),
                                           *plugin_host::EngineVersion::ofRelease("4.0.0.1")),
                         versionName);
INSTANTIATE_TEST_SUITE_P(Engine, SavedHandles,
                         ::testing::Values(*plugin_host::EngineVersion::ofRelease("3.6.3")),
                         versionName);

}  // namespace
}  // namespace quillet::host_test
