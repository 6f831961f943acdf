// Saved games as the engine makes them: SaveGameSlot sends SAVEGAME with a file the plugin
// writes its bytes to, RestoreGameSlot sends RESTOREGAME with that file to read back (only when
// the save holds the plugin's data). After a restore the plugin's loggers, ids and settings are
// the saved ones; bytes it cannot trust change nothing and say so in one engine-log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin_fixture.h"
#include "saved_game_fixture.h"
#include "support/log_lines.h"

namespace quillet::host_test {
namespace {

using plugin_host::EngineLogLine;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using Bytes = std::vector<unsigned char>;
using Lines = std::vector<std::string>;

// Saves, changes and restores loggers through the host, then compares what the script functions,
// the engine's log and the log files show. Most tests take the bytes the plugin wrote; others
// build them by hand, where payload lays out the loggers and withHeader puts the magic, version,
// length and checksum in front. expectRefused wraps a restore between two snapshots from
// observable to show that refused bytes change nothing. Log files are mostly read after the
// library is unloaded, since buffered lines and stop markers are in them only then. Ids are handed
// out in order from 1, and many expectations rest on that.
const std::string kRestored = "---- Saved Game Restored ----";
// The options are bits to be joined with |, so prefix and level together are 4 | 32 = 36.
constexpr int32_t kOptPrefix = 4;
constexpr int32_t kOptLevel = 32;
constexpr int32_t kOptEngine = 64;
// A level of the engine's own log. It is not the scripts' scale, where level 2 is the one written
// as WARN.
constexpr int32_t kWarn = 4;
// The reason is appended to this. As it is a plain char pointer, the other operand of + must be a
// std::string.
constexpr const char* kNotRestored =
    "the saved game's loggers were not restored, every logger is as it was: ";

// The layout written out here from its description, not taken from the plugin, so that a
// change in what the plugin writes shows.
uint32_t crc32(const Bytes& bytes, std::size_t from) {
    // The checksum starts from all ones and is inverted at the end, so an empty range gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        // Subtracting the low bit from 0 gives a mask: 0xFFFFFFFF when the bit is 1 and 0 when it
        // is 0. The constant is therefore mixed in only when a 1 is shifted out, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Writes four bytes, lowest first, so 0x01020304 becomes 04 03 02 01. Shifting the value, not
// copying its memory, keeps the result the same on a machine of either byte order.
void putNumber(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
// The length comes first and no terminator follows: "one.log" is 07 00 00 00 and then its seven
// bytes. As the length is what counts, a NUL inside the text is written like any other byte, which
// the refusal cases need.
void putText(Bytes& out, const std::string& text) {
    putNumber(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The defaults are the settings of a logger just created, so a test names only what it changes.
// The comparison with the fixture relies on this: for a.log it sets nothing but the status.
struct SavedLogger {
    int32_t id = 0;
    std::string name;
    int32_t status = 1;
    int32_t options = 0;
    int32_t baseLevel = 0;
    int32_t bufferLines = 4;
    std::string prefix;
    // 0 means no limit, so the file is never rotated.
    int32_t fileLimitKilobytes = 0;
    int32_t filesKept = 1;
};

SavedLogger named(int32_t id, std::string name) {
    SavedLogger logger;
    logger.id = id;
    logger.name = std::move(name);
    return logger;
}

// Writes next id, active id and count at offsets 0, 4 and 8, then the loggers. The first logger's
// id is at 12 and its name's length at 16; tests that patch single bytes depend on these offsets.
// Nothing is checked here, so impossible states can be written too, and a negative number goes out
// as its two's complement: -1 is FF FF FF FF.
Bytes payload(int32_t nextId, int32_t activeId, const std::vector<SavedLogger>& loggers) {
    Bytes out;
    putNumber(out, static_cast<uint32_t>(nextId));
    putNumber(out, static_cast<uint32_t>(activeId));
    putNumber(out, static_cast<uint32_t>(loggers.size()));
    for (const SavedLogger& logger : loggers) {
        putNumber(out, static_cast<uint32_t>(logger.id));
        putText(out, logger.name);
        // These four numbers stand between the name and the prefix, in this order. Moving one
        // would change the layout, and the comparison with the fixture would fail.
        for (int32_t number :
             {logger.status, logger.options, logger.baseLevel, logger.bufferLines}) {
            putNumber(out, static_cast<uint32_t>(number));
        }
        putText(out, logger.prefix);
        putNumber(out, static_cast<uint32_t>(logger.fileLimitKilobytes));
        putNumber(out, static_cast<uint32_t>(logger.filesKept));
    }
    return out;
}

// The header in front of `body`, with its true length and checksum.
Bytes withHeader(const Bytes& body, uint32_t version = 1) {
    // The header takes 16 bytes: the magic at 0, the version at 4, the body's length at 8 and the
    // checksum at 12.
    Bytes out{'Q', 'L', 'L', 'T'};
    putNumber(out, version);
    putNumber(out, static_cast<uint32_t>(body.size()));
    // The copy is taken while the header is still 12 bytes long, so a checksum from offset 12
    // covers exactly the body. The magic, version and length are outside it.
    Bytes whole = out;
    whole.insert(whole.end(), body.begin(), body.end());
    putNumber(out, crc32(whole, 12));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class SavedGames : public PluginTest {
  protected:
    // The version can be replaced by a derived fixture that needs an older engine.
    explicit SavedGames(int32_t engineVersion = 30) : PluginTest(engineVersion) {}

    // Hides the fixture's own create to add the mode, where 0 overwrites an existing file. A
    // failure is recorded but does not stop the test.
    int32_t create(const char* name, int32_t mode = 0) {
        const int32_t id = call("createLogger", {slot(name), slot(mode)}).asInt();
        EXPECT_GT(id, 0) << name;
        return id;
    }
    int32_t intCall(const std::string& name, const std::vector<intptr_t>& slots = {}) {
        return call(name, slots).asInt();
    }
    // The text is passed as the argument of "%s", not as the format, so a percent sign in it would
    // be logged as it stands.
    int32_t logById(int32_t id, const char* text, int32_t level = 1) {
        return intCall("logById", {slot(id), slot(level), slot("%s"), slot(text)});
    }
    // A refusal is a text as well, so an id without a logger gives "LOG_NOT_FOUND" or
    // "LOG_PARAM_ERROR" here and can be compared like a name.
    std::string nameOf(int32_t id) { return call("getLoggerNameById", {slot(id)}).asText(); }
    std::string prefixOf(int32_t id) { return call("getLoggerPrefixById", {slot(id)}).asText(); }
    // The slot must exist and hold plugin data: at throws for an unknown slot, and an empty
    // optional may not be dereferenced. The result refers into the host's map, so copy it if the
    // slot may be written again.
    const Bytes& saved(int32_t slotNumber) { return *host.savedGames.at(slotNumber).pluginData; }
    Lines logLines(const std::string& name) { return lines(dir.path(name)); }

    // Everything a script can read of the loggers with ids 1 to 8, and every file's bytes.
    std::string observable() {
        std::string seen = "active " + std::to_string(intCall("getActiveLoggerId")) + "\n";
        // Ids without a logger are listed too, with their refusals, so a logger that appears under
        // a new id changes the snapshot just as a lost one does.
        for (int32_t id = 1; id <= 8; ++id) {
            seen += std::to_string(id) + ": " + nameOf(id) + " status " +
                    std::to_string(intCall("getLoggerStatusById", {slot(id)})) + " level " +
                    std::to_string(intCall("getLoggerBaseLevelById", {slot(id)})) + " buffer " +
                    std::to_string(intCall("getLoggerBufferSizeById", {slot(id)})) + " used " +
                    std::to_string(intCall("getLoggerBufferLinesUsedById", {slot(id)})) +
                    " prefix " + prefixOf(id) + "\n";
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.root())) {
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        }
        // The order in which a directory is walked is unspecified, and two snapshots of the same
        // files must come out equal.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) seen += file + ":\n" + test_support::readFile(file);
        return seen;
    }

    // Restores `bytes` as a slot's plugin data, and expects nothing to change but one line in
    // the engine's log, at warn level, saying why.
    void expectRefused(const Bytes& bytes, const std::string& why) {
        host.savedGames[9].pluginData = bytes;
        const std::string before = observable();
        // Cleared after the snapshot and just before the restore, so the one line counted below
        // can only come from the restore.
        host.engine.engineLog.clear();
        ASSERT_TRUE(host.restoreGame(9));
        EXPECT_EQ(observable(), before);
        // An assertion that ends the helper, as the next line takes the first element and there
        // must be one.
        ASSERT_EQ(host.engine.engineLog.size(), 1u);
        const EngineLogLine& line = host.engine.engineLog[0];
        EXPECT_EQ(line.level, kWarn);
        EXPECT_EQ(line.text, kNotRestored + why);
        host.engine.engineLog.clear();
    }
};

TEST_F(SavedGames, ARestoreBringsBackTheLoggersIdsAndSettingsThatWereSaved) {
    const int32_t a = create("a.log");
    const int32_t b = create("b.log");
    ASSERT_EQ(intCall("setActiveLoggerById", {slot(b)}), 0);
    ASSERT_EQ(intCall("setLoggerPrefixById", {slot(b), slot("B")}), 0);
    ASSERT_EQ(intCall("setLoggerOptionsById", {slot(b), slot(kOptPrefix | kOptLevel)}), 0);
    ASSERT_EQ(intCall("setLoggerBaseLevelById", {slot(b), slot(1)}), 0);
    ASSERT_EQ(intCall("setLoggerBufferSizeById", {slot(b), slot(7)}), 0);
    ASSERT_EQ(logById(a, "a before"), 0);
    ASSERT_EQ(logById(b, "b before"), 0);
    ASSERT_TRUE(host.saveGame(1));

    // From here on everything saved is changed: a is gone, c is new and active, and b has other
    // settings. Whatever the restore left out would show below.
    ASSERT_EQ(intCall("deleteLoggerById", {slot(a)}), 0);
    const int32_t c = create("c.log");
    EXPECT_EQ(c, 3);
    ASSERT_EQ(intCall("setActiveLoggerById", {slot(c)}), 0);
    ASSERT_EQ(intCall("setLoggerPrefixById", {slot(b), slot("changed")}), 0);
    ASSERT_EQ(intCall("setLoggerOptionsById", {slot(b), slot(0)}), 0);
    ASSERT_EQ(intCall("setLoggerBaseLevelById", {slot(b), slot(3)}), 0);
    ASSERT_EQ(intCall("setLoggerBufferSizeById", {slot(b), slot(2)}), 0);
    ASSERT_EQ(logById(c, "c after"), 0);
    // Level 4 is needed because b's base level is now 3. Its options are 0 at this moment, so the
    // line goes out undecorated.
    ASSERT_EQ(logById(b, "b after", 4), 0);

    // Emptied so that the check after the restore shows that a successful one writes nothing to
    // the engine's log.
    host.engine.engineLog.clear();
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(host.engine.engineLog, std::vector<EngineLogLine>{});

    EXPECT_EQ(intCall("getActiveLoggerId"), b);
    EXPECT_EQ(nameOf(a), "a.log");
    EXPECT_EQ(intCall("getLoggerIdByName", {slot("a.log")}), a);
    EXPECT_EQ(intCall("getLoggerIdByName", {slot("c.log")}), -4);
    // The save was made when the next id was 3. After the restore c's id counts as not handed out,
    // which is why this is not LOG_NOT_FOUND and why d.log gets 3 below.
    EXPECT_EQ(nameOf(c), "LOG_PARAM_ERROR") << "an id not handed out yet";
    EXPECT_EQ(prefixOf(b), "B");
    EXPECT_EQ(intCall("getLoggerBaseLevelById", {slot(b)}), 1);
    EXPECT_EQ(intCall("getLoggerBufferSizeById", {slot(b)}), 7);
    EXPECT_EQ(intCall("getLoggerBaseLevelById", {slot(a)}), 0);
    // The saved options decorate b's lines again, and its base level is the saved one.
    EXPECT_EQ(intCall("log", {slot(0), slot("%s"), slot("debug, ignored")}), -7);
    EXPECT_EQ(intCall("log", {slot(2), slot("%s"), slot("b restored")}), 0);
    EXPECT_EQ(create("d.log"), 3) << "the id the saved game would have handed out";
    // Unloading writes out the buffered lines and the stop markers, so it has to come before the
    // files are read.
    host.library.unload();

    // Nothing erased: a was made with LOG_OVERWRITE, yet its first lines stay.
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, "a before", kStop, kStart, kRestored, kStop}));
    // The logger b was live at the save and at the restore, so its file stays open: no stop or
    // start marker in the middle. Each line keeps the look of the options in force when it was
    // logged.
    EXPECT_EQ(logLines("b.log"),
              (Lines{kStart, "INFO B b before", "b after", kRestored, "WARN B b restored", kStop}));
    EXPECT_EQ(logLines("c.log"), (Lines{kStart, "c after", kStop}));
}

TEST_F(SavedGames, ASaveHandsEveryLoggersLinesToTheSystemFirst) {
    const int32_t a = create("a.log");
    const int32_t b = create("b.log");
    ASSERT_EQ(logById(a, "one"), 0);
    ASSERT_EQ(logById(b, "two"), 0);
    // The start marker and one line do not fill the buffer of four, so even the marker is not in
    // the file yet.
    EXPECT_EQ(logLines("a.log"), Lines{}) << "still buffered";
    ASSERT_TRUE(host.saveGame(1));
    // The lines are out but there is no stop marker, as the save leaves the loggers open.
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, "one"}));
    EXPECT_EQ(logLines("b.log"), (Lines{kStart, "two"}));
    EXPECT_EQ(intCall("getLoggerBufferLinesUsedById", {slot(a)}), 0);
    // The engine's order, and only the events the plugin asked for.
    EXPECT_EQ(host.engine.requestedEvents() &
                  (plugin_host::kEventSaveGame | plugin_host::kEventRestoreGame),
              plugin_host::kEventSaveGame | plugin_host::kEventRestoreGame);
}

TEST_F(SavedGames, AKeptLoggerWritesItsLinesOutThenTakesTheSavedSettings) {
    const int32_t a = create("a.log");
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_EQ(intCall("setLoggerBufferSizeById", {slot(a), slot(9)}), 0);
    ASSERT_EQ(intCall("setLoggerStatusById", {slot(a), slot(0)}), 0);
    ASSERT_EQ(intCall("setLoggerStatusById", {slot(a), slot(1)}), 0);
    ASSERT_EQ(logById(a, "after the save"), 0);
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(intCall("getLoggerBufferSizeById", {slot(a)}), 4);
    // The count is 1 because the older line was written out before the marker was added. Had it
    // stayed in the buffer, this would be 2.
    EXPECT_EQ(intCall("getLoggerBufferLinesUsedById", {slot(a)}), 1) << "the restored marker";
    host.library.unload();
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, "after the save", kRestored, kStop}))
        << "no stop and no new start at the restore";
}

TEST_F(SavedGames, AKeptLoggerRotatesAtTheSavedFileLimitAndKeepsTheSavedFiles) {
    const int32_t a = create("a.log");
    // With a buffer of one line, the messages reach the file as they are logged and do not pile
    // up.
    ASSERT_EQ(intCall("setLoggerBufferSizeById", {slot(a), slot(1)}), 0);
    ASSERT_EQ(intCall("setLoggerFileLimitById", {slot(a), slot(1), slot(2)}), 0);
    ASSERT_TRUE(host.saveGame(1));
    // The limit is taken off and the count raised after the save, so the rotation below can only
    // come from the restored values, 1 KB and 2 files.
    ASSERT_EQ(intCall("setLoggerFileLimitById", {slot(a), slot(0), slot(5)}), 0);
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(intCall("getLoggerFileLimitById", {slot(a)}), 1);
    // Some sixty lines of 99 bytes: with the changed limit nothing would rotate, with the
    // changed count a.3.log would be kept.
    const std::string text(98, 'x');
    // Ten such lines make 990 bytes and fit into 1024, an eleventh would not. Sixty lines need at
    // least six files, more than a.log and the two kept, so the oldest must have been dropped.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(logById(a, text.c_str()), 0) << i;
    for (const char* name : {"a.log", "a.1.log", "a.2.log"}) {
        // Checked first, as file_size throws when the file does not exist.
        ASSERT_TRUE(std::filesystem::exists(dir.path(name))) << name;
        EXPECT_LE(std::filesystem::file_size(dir.path(name)), 1024u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("a.3.log")));
}

TEST_F(SavedGames, ALoggerOpenedAgainRetiresAFileAlreadyPastTheSavedLimit) {
    const int32_t a = create("a.log");
    ASSERT_EQ(intCall("setLoggerFileLimitById", {slot(a), slot(1), slot(1)}), 0);
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_EQ(intCall("deleteLoggerById", {slot(a)}), 0);
    // Adds 2001 bytes behind the plugin's back, while no logger has the file open, which takes it
    // past the saved limit of 1 KB. The unnamed stream is closed at the end of the statement, so
    // the read below sees the whole file.
    std::ofstream(dir.path("a.log"), std::ios::binary | std::ios::app)
        << std::string(2000, 'f') << '\n';
    const std::string full = test_support::readFile(dir.path("a.log"));
    ASSERT_TRUE(host.restoreGame(1));
    host.library.unload();
    // The overfull file is moved aside byte for byte, and the markers of the restore go into a new
    // a.log.
    EXPECT_EQ(test_support::readFile(dir.path("a.1.log")), full);
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, kRestored, kStop}));
}

TEST_F(SavedGames, LoggersNotSavedAreClosedAndSavedOnesOpenAgainUnderTheirIds) {
    const int32_t a = create("a.log");
    ASSERT_EQ(intCall("setLoggerOptionsById", {slot(a), slot(kOptLevel)}), 0);
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_EQ(intCall("deleteLoggerById", {slot(a)}), 0);
    const int32_t b = create("b.log");
    ASSERT_EQ(logById(b, "b's line"), 0);
    ASSERT_TRUE(host.restoreGame(1));
    // Only one logger existed at the save, so the saved next id is 2, the very id b had.
    EXPECT_EQ(nameOf(b), "LOG_PARAM_ERROR") << "an id not handed out yet";
    EXPECT_EQ(intCall("getActiveLoggerId"), a);
    EXPECT_EQ(logById(a, "decorated again"), 0);
    host.library.unload();
    EXPECT_EQ(logLines("b.log"), (Lines{kStart, "b's line", kStop}));
    // The file is opened for appending: the first start and stop stay in front. Only the level
    // option was saved, so the line gets "INFO" and no prefix.
    EXPECT_EQ(logLines("a.log"),
              (Lines{kStart, kStop, kStart, kRestored, "INFO decorated again", kStop}));
}

TEST_F(SavedGames, TheSameIdUnderAnotherNameIsAnotherLogger) {
    const int32_t a = create("a.log");
    ASSERT_TRUE(host.saveGame(1));
    // The id stays the same while the name changes, so this shows that a live logger is kept only
    // if both match the saved ones. Here other.log is closed and a.log is opened again.
    ASSERT_EQ(intCall("changeLoggerLogFileById", {slot(a), slot("other.log"), slot(0)}), 0);
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(nameOf(a), "a.log");
    host.library.unload();
    EXPECT_EQ(logLines("other.log"), (Lines{kStart, kStop}));
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, kStop, kStart, kRestored, kStop}));
}

TEST_F(SavedGames, ASavedLoggerWhoseFileCannotOpenIsThereWithoutAFile) {
    std::filesystem::create_directory(dir.path("gone"));
    const int32_t a = create("gone/a.log");
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_EQ(intCall("deleteLoggerById", {slot(a)}), 0);
    // Without its folder the file cannot be opened at the restore, which must still bring the
    // logger back under its id and name.
    std::filesystem::remove_all(dir.path("gone"));
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(nameOf(a), "gone/a.log");
    EXPECT_EQ(intCall("getActiveLoggerId"), a);
    EXPECT_EQ(intCall("getLoggerStatusById", {slot(a)}), 1);
    EXPECT_EQ(intCall("forceLoggerBufferWriteToDiskById", {slot(a)}), -2) << "no file";
    // As any logger whose file failed: a new file brings it back, with its lines.
    ASSERT_EQ(intCall("changeLoggerLogFileById", {slot(a), slot("here.log"), slot(0)}), 0);
    EXPECT_EQ(create("b.log"), 2);
    host.library.unload();
    // The restored marker was logged while there was no file. It waited in the buffer and is
    // written after the new file's start marker.
    EXPECT_EQ(logLines("here.log"), (Lines{kStart, kRestored, kStop}));
}

TEST_F(SavedGames, ALocationTokenIsResolvedAfreshWhenTheLoggerOpensAgain) {
    const int32_t a = create("$SAVEGAMEDIR$/logs/a.log");
    ASSERT_TRUE(host.saveGame(1));
    ASSERT_EQ(intCall("deleteLoggerById", {slot(a)}), 0);
    // The player's saves folder has moved since.
    std::filesystem::create_directory(dir.path("moved"));
    host.engine.resolveLocationsTo({"moved", "appdata", "."});
    // Emptied so that the check after the restore counts only requests made by the restore itself.
    host.engine.resolveRequests.clear();
    ASSERT_TRUE(host.restoreGame(1));
    // The name is saved with its token, not as the path it stood for; otherwise the logger would
    // go back to the old folder.
    EXPECT_EQ(nameOf(a), "$SAVEGAMEDIR$/logs/a.log");
    EXPECT_FALSE(host.engine.resolveRequests.empty());
    host.library.unload();
    // The test made only "moved", so the "logs" folder inside it was created when the logger
    // opened.
    EXPECT_EQ(logLines("moved/logs/a.log"), (Lines{kStart, kRestored, kStop}));
}

TEST_F(SavedGames, OnlyLoggersThatAreOnGetTheRestoredMarker) {
    const int32_t on = create("on.log");
    const int32_t off = create("off.log");
    ASSERT_EQ(intCall("setLoggerStatusById", {slot(off), slot(0)}), 0);
    // The level option would put "INFO" in front of an ordinary line. That it is missing from the
    // marker shows that markers are written undecorated.
    ASSERT_EQ(intCall("setLoggerOptionsById", {slot(on), slot(kOptEngine | kOptLevel)}), 0);
    ASSERT_TRUE(host.saveGame(1));
    host.engine.engineLog.clear();
    ASSERT_TRUE(host.restoreGame(1));
    // Raw, as the markers are, also in the engine's log once it is written out to the file.
    ASSERT_EQ(intCall("forceLoggerBufferWriteToDiskById", {slot(on)}), 0);
    // The marker reaches the engine's log as the argument of "%s", at level 5, and only once,
    // since the logger that is off adds nothing.
    EXPECT_EQ(host.engine.engineLog, (std::vector<EngineLogLine>{{5, "%s", kRestored}}));
    host.library.unload();
    EXPECT_EQ(logLines("on.log"), (Lines{kStart, kRestored, kStop}));
    // The start marker was buffered before the logger was switched off. After that it gets neither
    // the restored marker nor a stop marker.
    EXPECT_EQ(logLines("off.log"), Lines{kStart});
}

// A save made before the plugin kept any: the engine sends no RESTOREGAME, and POSTRESTOREGAME
// all the same. The loggers stay as they are, those that are on show where the story jumped,
// and the engine's log says why nothing else changed; a restore that brings the loggers' data
// in between says nothing of the kind.
TEST_F(SavedGames, ASaveWithoutTheLoggersDataLeavesThemAsTheyAreButMarksTheRestore) {
    const int32_t a = create("a.log");
    ASSERT_TRUE(host.saveGame(1));
    // A slot that exists but holds no plugin data. Slot 1 keeps the data of a alone, for the
    // restore in between.
    host.savedGames[2].pluginData = std::nullopt;
    const int32_t b = create("b.log");
    const int32_t off = create("off.log");
    ASSERT_EQ(intCall("setLoggerStatusById", {slot(off), slot(0)}), 0);
    ASSERT_EQ(intCall("setActiveLoggerById", {slot(b)}), 0);
    ASSERT_EQ(logById(b, "before the restore"), 0);
    const EngineLogLine noData{kWarn, "%s",
                               "the saved game held no logger data, every logger is as it was"};

    host.engine.fileCalls.clear();
    host.engine.engineLog.clear();
    ASSERT_TRUE(host.restoreGame(2));
    // Without plugin data there is no file to read, so the plugin must not make a single file
    // call.
    EXPECT_EQ(host.engine.fileCalls, std::vector<std::string>{});
    EXPECT_EQ(host.engine.engineLog, std::vector<EngineLogLine>{noData});
    EXPECT_EQ(intCall("getActiveLoggerId"), b);
    EXPECT_EQ(nameOf(a), "a.log");
    EXPECT_EQ(nameOf(off), "off.log");
    EXPECT_EQ(intCall("getLoggerStatusById", {slot(off)}), 0);
    ASSERT_EQ(logById(b, "after the restore"), 0);

    host.engine.engineLog.clear();
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(host.engine.engineLog, std::vector<EngineLogLine>{});
    ASSERT_TRUE(host.restoreGame(2));
    // The notice comes again although a restore with data went before, so what one restore found
    // must not carry over to the next.
    EXPECT_EQ(host.engine.engineLog, std::vector<EngineLogLine>{noData});

    host.library.unload();
    // One marker for each of the three restores. The logger b has only the first, because the
    // restore of slot 1, where it was not saved, closed it.
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, kRestored, kRestored, kRestored, kStop}));
    EXPECT_EQ(logLines("b.log"),
              (Lines{kStart, "before the restore", kRestored, "after the restore", kStop}));
    EXPECT_EQ(logLines("off.log"), Lines{kStart});
}

TEST_F(SavedGames, TheStateSurvivesTheUnloadOfThePlugin) {
    const int32_t a = create("a.log");
    const int32_t b = create("b.log");
    ASSERT_EQ(intCall("setActiveLoggerById", {slot(b)}), 0);
    ASSERT_TRUE(host.saveGame(1));
    // Stopping drops the loggers and the id counter with the plugin. Only the saved bytes, which
    // the host holds, outlive it.
    host.stop();
    std::string error;
    ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    // A new run hands out ids from 1 again; the restore puts the saved loggers under them.
    EXPECT_EQ(create("room5.log"), 1);
    ASSERT_TRUE(host.restoreGame(1));
    EXPECT_EQ(nameOf(a), "a.log");
    EXPECT_EQ(nameOf(b), "b.log");
    EXPECT_EQ(intCall("getLoggerIdByName", {slot("a.log")}), a);
    EXPECT_EQ(intCall("getLoggerIdByName", {slot("room5.log")}), -4);
    EXPECT_EQ(intCall("getActiveLoggerId"), b);
    // Id 1 belonged to room5.log until the restore. The line must land in a.log, as a script that
    // kept the id from its save expects.
    EXPECT_EQ(logById(a, "meant for a"), 0);
    EXPECT_EQ(create("c.log"), 3);
    host.library.unload();
    EXPECT_EQ(logLines("room5.log"), (Lines{kStart, kStop}));
    EXPECT_EQ(logLines("a.log"), (Lines{kStart, kStop, kStart, kRestored, "meant for a", kStop}));
}

TEST_F(SavedGames, EveryBuildWritesTheSameBytesAndReadsTheOnesAnotherWrote) {
    // The fixture was written by the 64-bit Linux build; the 32-bit and Windows builds run
    // this too.
    const int32_t a = create("a.log");
    const int32_t b = create("b.log");
    const int32_t c = create("c.log");
    // Leaves a gap at id 2, so the saved ids are 1 and 3 and the next id is 4.
    ASSERT_EQ(intCall("deleteLoggerById", {slot(b)}), 0);
    ASSERT_EQ(intCall("setActiveLoggerById", {slot(c)}), 0);
    ASSERT_EQ(intCall("setLoggerPrefixById", {slot(c), slot("Room2")}), 0);
    ASSERT_EQ(intCall("setLoggerOptionsById", {slot(c), slot(kOptPrefix | kOptLevel)}), 0);
    ASSERT_EQ(intCall("setLoggerBaseLevelById", {slot(c), slot(2)}), 0);
    ASSERT_EQ(intCall("setLoggerBufferSizeById", {slot(c), slot(20)}), 0);
    ASSERT_EQ(intCall("setLoggerFileLimitById", {slot(c), slot(64), slot(3)}), 0);
    ASSERT_EQ(intCall("setLoggerStatusById", {slot(a), slot(0)}), 0);
    ASSERT_TRUE(host.saveGame(1));
    const Bytes fixture(std::begin(kSavedGameFixture), std::end(kSavedGameFixture));
    EXPECT_EQ(saved(1), fixture);
    // And they are the layout as described.
    SavedLogger savedA = named(a, "a.log");
    savedA.status = 0;
    SavedLogger savedC = named(c, "c.log");
    savedC.options = kOptPrefix | kOptLevel;
    savedC.baseLevel = 2;
    savedC.bufferLines = 20;
    savedC.prefix = "Room2";
    savedC.fileLimitKilobytes = 64;
    savedC.filesKept = 3;
    // Three sources have to agree: the plugin's output, the stored fixture and the bytes built
    // here by hand. A change of format that touches only one of them fails.
    EXPECT_EQ(withHeader(payload(4, c, {savedA, savedC})), fixture);

    host.stop();
    std::string error;
    ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    host.savedGames[2].pluginData = fixture;
    ASSERT_TRUE(host.restoreGame(2));
    EXPECT_EQ(intCall("getActiveLoggerId"), c);
    // Id 2 lies below the saved next id of 4, so it counts as handed out and gone, not as unknown.
    EXPECT_EQ(nameOf(b), "LOG_NOT_FOUND");
    EXPECT_EQ(intCall("getLoggerStatusById", {slot(a)}), 0);
    EXPECT_EQ(prefixOf(c), "Room2");
    EXPECT_EQ(intCall("getLoggerBaseLevelById", {slot(c)}), 2);
    EXPECT_EQ(intCall("getLoggerBufferSizeById", {slot(c)}), 20);
    EXPECT_EQ(intCall("getLoggerFileLimitById", {slot(c)}), 64);
    // What no script can read back (the files kept) shows in the state saved again.
    ASSERT_TRUE(host.saveGame(3));
    EXPECT_EQ(saved(3), fixture);
    // Level 2 meets the base level of 2, which is inclusive, so the message is logged.
    EXPECT_EQ(intCall("log", {slot(2), slot("%s"), slot("warned")}), 0);
    EXPECT_EQ(create("d.log"), 4);
    host.library.unload();
    EXPECT_EQ(logLines("c.log"),
              (Lines{kStart, kStop, kStart, kRestored, "WARN Room2 warned", kStop}));
}

TEST_F(SavedGames, DataCutShortAnywhereChangesNothing) {
    create("a.log");
    ASSERT_EQ(intCall("setLoggerPrefix", {slot("P")}), 0);
    create("b.log");
    ASSERT_TRUE(host.saveGame(1));
    const Bytes whole = saved(1);
    // The live state is made to differ from the saved one, so even a restore carried out in part
    // would show in the snapshots.
    ASSERT_EQ(intCall("deleteLoggerById", {slot(1)}), 0);
    create("c.log");
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // The first 16 bytes are the header. From 16 on it can be read in full, but its stated
        // length no longer matches what follows, and this is reported ahead of the checksum.
        const std::string why = length < 16 ? "the data is too short for its header"
                                            : "the data's stated length differs from its size";
        expectRefused(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                      why);
    }
}

TEST_F(SavedGames, AnyChangedByteChangesNothing) {
    create("a.log");
    create("b.log");
    ASSERT_TRUE(host.saveGame(1));
    const Bytes whole = saved(1);
    create("c.log");
    for (std::size_t at = 0; at < whole.size(); ++at) {
        // One flip changes the lowest bit of the byte and the other the highest, so both ends of
        // each byte are tried.
        for (const int flip : {0x01, 0x80}) {
            SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(flip));
            Bytes damaged = whole;
            damaged[at] = static_cast<unsigned char>(damaged[at] ^ flip);
            // Holds for the checksum's own bytes, 12 to 15, and for the whole body. The cases
            // below follow the order of the checks: magic, version, length, and the checksum last.
            std::string why = "the data is damaged (its checksum differs)";
            if (at < 4)
                why = "the data is not Quillet's";
            else if (at < 8)
                why = "the data is of a format this version of Quillet does not know";
            else if (at < 12)
                why = "the data's stated length differs from its size";
            expectRefused(damaged, why);
        }
    }
}

TEST_F(SavedGames, DataThatNoSaveCouldHoldChangesNothing) {
    create("a.log");
    create("b.log");
    const SavedLogger one = named(1, "one.log");
    const SavedLogger two = named(2, "two.log");
    Bytes trailing = payload(3, 1, {one});
    trailing.push_back(0);
    Bytes overcounted = payload(3, 1, {one, two});
    // Offset 8 is the low byte of the count, so the data claims three loggers and holds two.
    overcounted[8] = 3;
    Bytes undercounted = payload(3, 1, {one, two});
    undercounted[8] = 1;
    Bytes hugeCount = payload(3, 1, {one});
    // Offset 11 is the high byte of the count, which turns 1 into 0x7F000001. Such a count has to
    // be refused by comparing it with the data's size.
    hugeCount[11] = 0x7f;
    Bytes longName = payload(3, 1, {one});
    // Offset 16 is the low byte of the first name's length, so 7 becomes 255, far more than the
    // bytes that are left.
    longName[16] = 0xff;
    // Changes one field in a copy of a sound logger and keeps the next id 3 and active id 1, so
    // the changed field is the only possible cause of the refusal.
    const auto with = [&](auto change) {
        SavedLogger logger = one;
        change(logger);
        return payload(3, 1, {logger});
    };
    const struct {
        const char* what;
        Bytes body;
        std::string why;
    } cases[] = {
        {"empty payload", {}, "the data ends before its counts"},
        {"next id 0", payload(0, 0, {}), "the next id is out of range"},
        {"next id past int", payload(-5, 0, {}), "the next id is out of range"},
        {"trailing byte", trailing, "the data goes on after the last logger"},
        {"one logger more than there are", overcounted, "the count of loggers exceeds the data"},
        {"one logger fewer", undercounted, "the data goes on after the last logger"},
        {"a huge count", hugeCount, "the count of loggers exceeds the data"},
        {"a name longer than the data", longName, "the data ends inside a logger"},
        {"ids repeated", payload(3, 1, {one, named(1, "two.log")}),
         "a logger's id is out of order or repeated"},
        {"ids out of order", payload(3, 1, {two, one}),
         "a logger's id is out of order or repeated"},
        {"id 0", payload(3, 0, {named(0, "zero.log")}),
         "a logger's id is out of order or repeated"},
        {"negative id", payload(3, 0, {named(-1, "minus.log")}),
         "a logger's id is out of order or repeated"},
        {"active not saved", payload(3, 2, {one}), "the active logger is not among the saved ones"},
        {"next id not above", payload(2, 1, {one, two}), "the next id is not above every saved id"},
        {"ids spanning too far", payload(2000000, 1, {one}), "the saved ids span too many ids"},
        {"empty name", with([](SavedLogger& l) { l.name = "", l.prefix = "x"; }),
         "a logger's name is empty or holds a NUL byte"},
        {"NUL in a name", payload(3, 1, {named(1, std::string("a\0b", 3))}),
         "a logger's name is empty or holds a NUL byte"},
        {"status 256", with([](SavedLogger& l) { l.status = 256; }),
         "a logger's status is out of range"},
        {"status -1", with([](SavedLogger& l) { l.status = -1; }),
         "a logger's status is out of range"},
        {"level 6", with([](SavedLogger& l) { l.baseLevel = 6; }),
         "a logger's base level is out of range"},
        {"level -1", with([](SavedLogger& l) { l.baseLevel = -1; }),
         "a logger's base level is out of range"},
        {"buffer 0", with([](SavedLogger& l) { l.bufferLines = 0; }),
         "a logger's buffer size is out of range"},
        {"buffer 21", with([](SavedLogger& l) { l.bufferLines = 21; }),
         "a logger's buffer size is out of range"},
        {"NUL in a prefix", with([](SavedLogger& l) { l.prefix = std::string("p\0", 2); }),
         "a logger's prefix holds a NUL byte"},
        {"file limit -1", with([](SavedLogger& l) { l.fileLimitKilobytes = -1; }),
         "a logger's file size limit is out of range"},
        {"file limit past int", with([](SavedLogger& l) { l.fileLimitKilobytes = INT32_MIN; }),
         "a logger's file size limit is out of range"},
        {"files kept 10", with([](SavedLogger& l) { l.filesKept = 10; }),
         "a logger's count of files kept is out of range"},
        {"files kept -1", with([](SavedLogger& l) { l.filesKept = -1; }),
         "a logger's count of files kept is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is made anew for each body, so length and checksum are right and the data
        // gets as far as the check the case is about.
        expectRefused(withHeader(c.body), c.why);
    }
    expectRefused(withHeader(payload(3, 1, {one}), 2),
                  "the data is of a format this version of Quillet does not know");

    // The same layout with sound values is taken, which shows the cases above were refused
    // for their fault alone.
    SavedLogger full = one;
    // The values from here on are the highest accepted ones: 255, 5, 20, INT32_MAX and 9. The
    // table holds their neighbours 256, 6, 21 and 10, so the two together pin down the bounds.
    full.status = 255;
    full.options = -1;
    full.baseLevel = 5;
    full.bufferLines = 20;
    full.prefix = "p";
    full.fileLimitKilobytes = INT32_MAX;
    full.filesKept = 9;
    // The active id is 2 here, unlike in the cases above, so the last check also shows that it was
    // taken from the data.
    host.savedGames[8].pluginData = withHeader(payload(3, 2, {full, two}));
    ASSERT_TRUE(host.restoreGame(8));
    EXPECT_EQ(nameOf(1), "one.log");
    EXPECT_EQ(intCall("getLoggerStatusById", {slot(1)}), 255);
    EXPECT_EQ(intCall("getLoggerFileLimitById", {slot(1)}), INT32_MAX);
    EXPECT_EQ(intCall("getActiveLoggerId"), 2);
}

// Engines before Log have their debug console for the module's line.
class SavedGamesOnAnOlderEngine : public SavedGames {
  protected:
    // Version 28 stands for the engines that have only the debug console.
    SavedGamesOnAnOlderEngine() : SavedGames(28) {}
};

TEST_F(SavedGamesOnAnOlderEngine, SaysWhyInTheDebugConsole) {
    create("a.log");
    // Just the magic, four bytes, which is less than the 16 of a header, so the reason is the
    // short header.
    host.savedGames[1].pluginData = Bytes{'Q', 'L', 'L', 'T'};
    ASSERT_TRUE(host.restoreGame(1));
    // The console takes neither a level nor a format, so the recorded line has no level and an
    // empty format. The text is the same as in the log of newer engines.
    EXPECT_EQ(host.engine.engineLog,
              (std::vector<EngineLogLine>{
                  {std::nullopt, "",
                   kNotRestored + std::string("the data is too short for its header")}}));
    EXPECT_EQ(nameOf(1), "a.log");
}

}  // namespace
}  // namespace quillet::host_test
