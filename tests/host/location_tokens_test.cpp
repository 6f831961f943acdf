// Names that begin with a location token ("$SAVEGAMEDIR$/game.log"), through the loaded
// plugin and a stand-in engine of each kind: one too old to resolve them (AGS 3.6.0), the
// first that can, and today's. The engine's path is asked for at its whole length, the folders
// the name gives below the location are made, and the logger's name stays the script's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine_paths.h"
#include "logger/log_constants.h"
#include "plugin_fixture.h"
#include "support/log_lines.h"

namespace quillet::host_test {
namespace {

namespace fs = std::filesystem;

using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using Lines = std::vector<std::string>;

// A name the plugin returns, as bytes. Where it lies is the text tests' concern (under valgrind,
// after many loads of the plugin in one process, even names may lie low).
std::string textOf(const EngineResult& result) {
    return result.asText() ? result.asText() : "(null)";
}

// Where the engine puts each location: absolute folders inside the test's own.
plugin_host::GameFolders foldersIn(const test_support::TempDir& dir,
                                   const std::string& saves = "saves") {
    return {dir.path(saves), dir.path("shared"), dir.root()};
}

// The plugin started by an engine of the interface version the test is given.
class LocationTokens : public PluginTest, public ::testing::WithParamInterface<int32_t> {
  protected:
    LocationTokens() : PluginTest(GetParam()) {}

    bool engineResolves() const { return GetParam() >= 27; }
    std::string lastError() const { return textOf(call("getLastLoggerError")); }
};

// Every entry below `folder`, as paths relative to it, in order.
std::vector<std::string> entriesBelow(const std::string& folder) {
    std::vector<std::string> found;
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        found.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

INSTANTIATE_TEST_SUITE_P(EngineVersions, LocationTokens, ::testing::Values(26, 27, 30));

TEST_P(LocationTokens, ANameWithATokenOpensWhereTheEngineSaysAndStaysTheLoggersName) {
    host.engine.resolveLocationsTo(foldersIn(dir));
    const std::string name = "$SAVEGAMEDIR$/logs/run 1/game.log";
    const std::string path = dir.path("saves/logs/run 1/game.log");
    const std::string other = "$APPDATADIR$/scores.log";
    if (!engineResolves()) {
        // As any file that cannot be opened, on creation and on a change alike.
        expectInt(call("createLogger", {slot(name.c_str()), slot(LOG_OVERWRITE)}), LOG_SYS_ERROR,
                  "createLogger");
        ASSERT_EQ(create("game.log"), 1);
        expectInt(call("changeLoggerLogFile", {slot(name.c_str()), slot(LOG_APPEND)}),
                  LOG_SYS_ERROR, "changeLoggerLogFile");
        EXPECT_EQ(textOf(call("getActiveLoggerName")), name);
        EXPECT_FALSE(fs::exists(dir.path("saves")));
        EXPECT_EQ(lines(dir.path("game.log")), (Lines{kStart, kStop}));
        return;
    }

    ASSERT_EQ(create(name.c_str()), 1);
    // The engine was asked for the length first, then given room for all of it.
    EXPECT_EQ(host.engine.resolveRequests, (Lines{name, name}));
    ASSERT_EQ(host.engine.resolveBufferLengths.size(), 2u);
    EXPECT_EQ(host.engine.resolveBufferLengths[0], 0u);
    EXPECT_GT(host.engine.resolveBufferLengths[1], path.size());
    EXPECT_EQ(textOf(call("getLoggerNameById", {slot(1)})), name);
    expectInt(call("getLoggerIdByName", {slot(name.c_str())}), 1, "getLoggerIdByName");
    expectInt(call("logByName", {slot(name.c_str()), slot(LOG_LEVEL_INFO), slot("saved")}), LOG_OK,
              "logByName");

    expectInt(call("changeLoggerLogFileByName",
                   {slot(name.c_str()), slot(other.c_str()), slot(LOG_OVERWRITE)}),
              LOG_OK, "changeLoggerLogFileByName");
    EXPECT_EQ(textOf(call("getActiveLoggerName")), other);
    expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("shared")}), LOG_OK, "log");
    expectInt(call("deleteLogger"), LOG_OK, "deleteLogger");
    EXPECT_EQ(lines(path), (Lines{kStart, "saved", kStop}));
    EXPECT_EQ(lines(dir.path("shared/scores.log")), (Lines{kStart, "shared", kStop}));
}

// A name that ends at its token or at a separator names a folder, not a file: it is refused
// before anything is asked of the engine, whose path for it could be a file of another name
// (the real engine's lookup of an empty name matches a file the folder holds). The same on
// every engine, one that resolves no token included, and nothing is made on disk.
TEST_P(LocationTokens, ANameThatEndsAtItsTokenOrASeparatorIsRefusedAsAFolder) {
    host.engine.resolveLocationsTo(foldersIn(dir));
    fs::create_directories(dir.path("saves"));
    { std::ofstream(dir.path("saves/y.log")) << "another logger's line\n"; }
    const char* const folders[] = {
        "$SAVEGAMEDIR$",
        "$SAVEGAMEDIR$/",
        "$APPDATADIR$\\",
        "$SAVEGAMEDIR$/abc/",
        "$SAVEGAMEDIR$abc\\",
        "$SAVEGAMEDIR$/abc/.",
        "$SAVEGAMEDIR$/abc/..",
        "$INSTALLDIR$/logs/",
        "logs/",
        "logs/..",
    };
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        expectInt(call("createLogger", {slot(name), slot(LOG_APPEND)}), LOG_SYS_ERROR,
                  "createLogger");
        EXPECT_EQ(lastError(), std::string(name) + ": the name is that of a folder");
    }
    EXPECT_EQ(host.engine.resolveRequests, Lines{});
    EXPECT_EQ(entriesBelow(dir.root()), (Lines{"saves", "saves/y.log"}));
    EXPECT_EQ(lines(dir.path("saves/y.log")), Lines{"another logger's line"});
}

// A name that begins with a token stays inside its location, `..` taken into account: one that
// would leave it is refused on every engine (as the engine's own File.Open refuses it for
// writing), one that comes back into it names the file it comes to, and no folder is made for
// the way there and back. Names without a token keep their meaning.
TEST_P(LocationTokens, ANameWithATokenStaysInsideItsLocation) {
    host.engine.resolveLocationsTo({dir.path("up/saves"), dir.path("shared"), dir.root()});
    fs::create_directories(dir.path("here"));
    const struct {
        const char* name;
        const char* path;  // where the file is made; none: refused for leaving
    } cases[] = {
        {"$SAVEGAMEDIR$/../../escape.log", nullptr},
        {"$SAVEGAMEDIR$/a/../../escape.log", nullptr},
        {"$SAVEGAMEDIR$..\\escape.log", nullptr},
        {"$APPDATADIR$/./../escape.log", nullptr},
        {"$SAVEGAMEDIR$/a/b/../../c.log", "up/saves/c.log"},
        {"$SAVEGAMEDIR$/./a\\..\\d.log", "up/saves/d.log"},
        {"$SAVEGAMEDIR$x.log", "up/saves/x.log"},
        {"$APPDATADIR$//logs//./e.log", "shared/logs/e.log"},
        {"here/../plain.log", "plain.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineResult result = call("createLogger", {slot(c.name), slot(LOG_APPEND)});
        if (!c.path) {
            expectInt(result, LOG_SYS_ERROR, "createLogger");
            const std::string token = std::string(c.name).substr(0, c.name[1] == 'S' ? 13 : 12);
            EXPECT_EQ(lastError(), std::string(c.name) + ": the name leads out of " + token);
            continue;
        }
        if (!engineResolves() && c.name[0] == '$') {
            expectInt(result, LOG_SYS_ERROR, "createLogger");
            continue;
        }
        EXPECT_GT(result.asInt(), 0);
        expectInt(call("deleteLoggerByName", {slot(c.name)}), LOG_OK, "deleteLoggerByName");
        EXPECT_EQ(lines(dir.path(c.path)), (Lines{kStart, kStop}));
    }
    EXPECT_FALSE(fs::exists(dir.path("escape.log")));
    EXPECT_FALSE(fs::exists(dir.path("up/escape.log")));
    EXPECT_FALSE(fs::exists(dir.path("up/saves/a"))) << "a folder only passed through";
}

// On a fresh machine the location's own folder is missing, and so may be the folders above it
// (the shared folder's "ags-common"): they are made as the engine's File.Open makes them for a
// file it writes, whether a separator follows the token or not. A refused opening removes all
// that it made, the location's folders too.
TEST_F(PluginTest, AFreshMachinesLocationIsMadeWithTheFoldersAboveIt) {
    host.engine.resolveLocationsTo(
        {dir.path("home/ags/game"), dir.path("common/ags-common/game"), dir.root()});
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"$APPDATADIR$/shared.log", "common/ags-common/game/shared.log"},
        {"$SAVEGAMEDIR$game.log", "home/ags/game/game.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path("home"));
        fs::remove_all(dir.path("common"));
        EXPECT_GT(call("createLogger", {slot(c.name), slot(LOG_APPEND)}).asInt(), 0);
        expectInt(call("deleteLoggerByName", {slot(c.name)}), LOG_OK, "deleteLoggerByName");
        EXPECT_EQ(lines(dir.path(c.path)), (Lines{kStart, kStop}));
    }

    // A file's name longer than any system takes: its folders are made, then removed again.
    fs::remove_all(dir.path("home"));
    const std::string tooLong = "$SAVEGAMEDIR$/logs/" + std::string(300, 'f') + ".log";
    expectInt(call("createLogger", {slot(tooLong.c_str()), slot(LOG_APPEND)}), LOG_SYS_ERROR,
              "a name too long");
    EXPECT_FALSE(fs::exists(dir.path("home")));
}

// Only the engine knows where its folders are now: a script may move the saves folder while
// the game runs, and the next opening follows it.
TEST_F(PluginTest, EachOpeningAsksTheEngineAfresh) {
    const std::string name = "$SAVEGAMEDIR$/game.log";
    host.engine.resolveLocationsTo(foldersIn(dir));
    ASSERT_EQ(create(name.c_str()), 1);
    host.engine.resolveLocationsTo(foldersIn(dir, "moved saves"));
    expectInt(call("changeLoggerLogFile", {slot(name.c_str()), slot(LOG_APPEND)}), LOG_OK,
              "changeLoggerLogFile");
    expectInt(call("deleteLogger"), LOG_OK, "deleteLogger");
    EXPECT_EQ(lines(dir.path("saves/game.log")), (Lines{kStart, kStop}));
    EXPECT_EQ(lines(dir.path("moved saves/game.log")), (Lines{kStart, kStop}));
}

// Exactly the three tokens, spelt as scripts spell them and at the very start, are the
// engine's to resolve, with either slash after them; any other name is opened as it stands,
// and no folder is made for it.
TEST_F(PluginTest, OnlyANameThatBeginsWithATokenGoesToTheEngine) {
    const struct {
        const char* name;
        const char* path;  // where the file is made; none: opening fails
        bool resolved;
    } cases[] = {
        {"$SAVEGAMEDIR$/a.log", "saves/a.log", true},
        {"$APPDATADIR$\\b.log", "appdata/b.log", true},
        {"$INSTALLDIR$/c.log", "c.log", true},
        {"$savegamedir$/d.log", nullptr, false},
        {"$SAVEGAMEDIR/e.log", nullptr, false},
        {"logs/$SAVEGAMEDIR$/f.log", nullptr, false},
        {" $SAVEGAMEDIR$/g.log", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.engine.resolveRequests.clear();
        const EngineResult result = call("createLogger", {slot(c.name), slot(LOG_APPEND)});
        EXPECT_EQ(!host.engine.resolveRequests.empty(), c.resolved);
        if (!c.path) {
            expectInt(result, LOG_SYS_ERROR, "createLogger");
            continue;
        }
        EXPECT_GT(result.asInt(), 0);
        expectInt(call("deleteLoggerByName", {slot(c.name)}), LOG_OK, "deleteLoggerByName");
        EXPECT_EQ(lines(dir.path(c.path)), (Lines{kStart, kStop}));
    }
    // Plain names make no folder: the ones refused above left none behind.
    EXPECT_FALSE(fs::exists(dir.path("$savegamedir$")));
    EXPECT_FALSE(fs::exists(dir.path("$SAVEGAMEDIR")));
    EXPECT_FALSE(fs::exists(dir.path("logs")));
}

// The engine's path is never cut: however long it is, it is asked for at its length first. An
// engine that answers no path, or a longer one on the second asking than on the first, opens
// nothing rather than a path cut short.
TEST_F(PluginTest, TheEnginesPathIsTakenWholeOrNotAtAll) {
    // Longer than any buffer of a fixed size would be (MAX_PATH, PATH_MAX...): 12 folders of
    // 200 bytes below the saves folder.
    std::string deep = "$SAVEGAMEDIR$";
    for (char c = 'a'; c < 'a' + 12; ++c) deep += "/" + std::string(200, c);
    deep += "/deep.log";
    const std::string saves = dir.path("saves");
    host.engine.resolvePath = [&saves](const std::string& path) {
        return saves + path.substr(std::string("$SAVEGAMEDIR$").size());
    };
    ASSERT_EQ(create(deep.c_str()), 1);
    EXPECT_EQ(textOf(call("getActiveLoggerName")), deep);
    expectInt(call("deleteLogger"), LOG_OK, "deleteLogger");
    const std::string path = saves + deep.substr(std::string("$SAVEGAMEDIR$").size());
    ASSERT_GT(path.size(), 2400u);
    EXPECT_EQ(lines(path), (Lines{kStart, kStop}));

    int asked = 0;
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> answer;
    } refusals[] = {
        {"no path", [](const std::string&) { return std::string(); }},
        {"a longer path the second time",
         [&asked, &saves](const std::string&) {
             return saves + (++asked % 2 ? "/x.log" : "/x.log and more");
         }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        host.engine.resolvePath = refusal.answer;
        expectInt(call("createLogger", {slot("$SAVEGAMEDIR$/x.log"), slot(LOG_OVERWRITE)}),
                  LOG_SYS_ERROR, "createLogger");
    }
    EXPECT_EQ(asked, 2);
    // Nothing but the deep folder: no file of a path cut short.
    const std::vector<fs::path> made(fs::directory_iterator(saves), fs::directory_iterator{});
    EXPECT_EQ(made.size(), 1u);
}

// A refused opening changes nothing on disk: the folders made for its name are removed again,
// deepest first, and only those: a folder that was there before stays, and so does what it
// holds. The same on creation and on a change of file.
TEST_F(PluginTest, ARefusedOpeningLeavesNoFolderItMade) {
    host.engine.resolveLocationsTo(foldersIn(dir));
    // More folders than a path may be long: the system refuses them and the file.
    std::string tooDeep = "$SAVEGAMEDIR$";
    for (int i = 0; i < 1100; ++i) tooDeep += "/sub";
    tooDeep += "/f.log";
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"1100 folders", tooDeep},
        // A file's name longer than any system takes: the folders are made, the file cannot
        // be opened.
        {"a file's name too long", "$SAVEGAMEDIR$/kept/new/newer/" + std::string(300, 'f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path("saves"));
        expectInt(call("createLogger", {slot(c.name.c_str()), slot(LOG_OVERWRITE)}), LOG_SYS_ERROR,
                  "createLogger");
        EXPECT_FALSE(fs::exists(dir.path("saves"))) << "the location's folder, made for it";

        fs::create_directories(dir.path("saves/kept"));
        { std::ofstream(dir.path("saves/kept/old.txt")) << "kept\n"; }
        const int32_t id = create("game.log");
        expectInt(call("changeLoggerLogFileById", {slot(id), slot(c.name.c_str()), slot(0)}),
                  LOG_SYS_ERROR, "changeLoggerLogFileById");
        const std::vector<fs::path> left(fs::directory_iterator(dir.path("saves/kept")),
                                         fs::directory_iterator{});
        EXPECT_EQ(left, std::vector<fs::path>{fs::path(dir.path("saves/kept/old.txt"))});
        const std::vector<fs::path> saves(fs::directory_iterator(dir.path("saves")),
                                          fs::directory_iterator{});
        EXPECT_EQ(saves.size(), 1u) << "only kept stays in the saves folder";
        expectInt(call("changeLoggerLogFileById", {slot(id), slot("game.log"), slot(0)}), LOG_OK,
                  "back to game.log");
        expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
    }
}

}  // namespace
}  // namespace quillet::host_test
