// LOG_OPT_ROOM and LOG_OPT_FRAME as a game meets them: the stamp names the room the engine last
// said was entered ("room -" before the first) and the frames it has drawn since the game
// started, both from the engine's events alone, a restore included.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "support/log_lines.h"

namespace quillet::host_test {
namespace {

using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using Lines = std::vector<std::string>;

constexpr int32_t kOptNone = 0;
constexpr int32_t kOptDate = 1;
constexpr int32_t kOptTime = 2;
constexpr int32_t kOptPrefix = 4;
constexpr int32_t kOptLocale = 16;
constexpr int32_t kOptLevel = 32;
constexpr int32_t kOptMsec = 128;
constexpr int32_t kOptRoom = 256;
constexpr int32_t kOptFrame = 512;
constexpr int32_t kLevelWarn = 2;

const std::string kDate = R"(\d{4}\.\d{2}\.\d{2})";
const std::string kTime = R"(\d{2}\.\d{2}\.\d{2})";
const std::string kLocaleDate = R"(\d{2}/\d{2}/\d{2})";
const std::string kLocaleTime = R"(\d{2}:\d{2}:\d{2})";
const std::string kMsec = R"(\.\d{3})";

class GamePosition : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        id = create("game.log");
    }

    void options(int32_t value) {
        ASSERT_EQ(call("setLoggerOptions", {slot(value)}).asInt(), 0) << value;
    }
    void log(const char* text) {
        ASSERT_EQ(call("log", {slot(kLevelWarn), slot("%s"), slot(text)}).asInt(), 0) << text;
    }
    // The lines of the file once the logger is closed, markers left out.
    Lines written() {
        EXPECT_EQ(call("deleteLoggerById", {slot(id)}).asInt(), 0);
        Lines result = lines("game.log");
        EXPECT_GE(result.size(), 2u);
        EXPECT_EQ(result.front(), kStart);
        EXPECT_EQ(result.back(), kStop);
        if (result.size() >= 2) result = Lines(result.begin() + 1, result.end() - 1);
        return result;
    }

    int32_t id = 0;
};

void expectMatches(const Lines& written, const std::vector<std::string>& patterns) {
    ASSERT_EQ(written.size(), patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        EXPECT_TRUE(std::regex_match(written[i], std::regex(patterns[i])))
            << written[i] << "\n  against " << patterns[i];
    }
}

TEST_F(GamePosition, EachOptionStandsInTheStampAfterTheDateAndTimeAndBeforeTheRest) {
    host.enterRoom(3);
    host.drawFrames(1234);
    ASSERT_EQ(call("setLoggerPrefix", {slot("Room1")}).asInt(), 0);
    const int32_t all = kOptDate | kOptTime | kOptLevel | kOptPrefix;
    const struct {
        int32_t options;
        std::string pattern;
    } cases[] = {
        {kOptRoom, R"(\[ room 3 \] score 10)"},
        {kOptFrame, R"(\[ frame 1234 \] score 10)"},
        {kOptRoom | kOptFrame, R"(\[ room 3 frame 1234 \] score 10)"},
        {kOptDate | kOptRoom, R"(\[ )" + kDate + R"( room 3 \] score 10)"},
        {kOptTime | kOptFrame, R"(\[ )" + kTime + R"( frame 1234 \] score 10)"},
        {kOptTime | kOptMsec | kOptRoom | kOptFrame,
         R"(\[ )" + kTime + kMsec + R"( room 3 frame 1234 \] score 10)"},
        {kOptLevel | kOptRoom, R"(\[ room 3 \] WARN score 10)"},
        {kOptPrefix | kOptFrame, R"(\[ frame 1234 \] Room1 score 10)"},
        {all | kOptRoom | kOptFrame,
         R"(\[ )" + kDate + " " + kTime + R"( room 3 frame 1234 \] WARN Room1 score 10)"},
        {all | kOptMsec | kOptLocale | kOptRoom | kOptFrame,
         R"(\[ )" + kLocaleDate + " " + kLocaleTime + kMsec +
             R"( room 3 frame 1234 \] WARN Room1 score 10)"},
        // Milliseconds and the locale's forms belong to the time and the date alone.
        {kOptMsec | kOptLocale | kOptRoom, R"(\[ room 3 \] score 10)"},
        // Without the two, a line is as it always was.
        {all, R"(\[ )" + kDate + " " + kTime + R"( \] WARN Room1 score 10)"},
        {kOptNone, "score 10"},
    };
    std::vector<std::string> patterns;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        options(c.options);
        ASSERT_EQ(call("log", {slot(kLevelWarn), slot("score %d"), slot(10)}).asInt(), 0);
        patterns.push_back(c.pattern);
    }
    expectMatches(written(), patterns);
}

TEST_F(GamePosition, TheRoomIsNoneUntilOneIsEnteredThenTheLastOneTheEngineNamed) {
    options(kOptRoom);
    log("game_start");
    host.enterRoom(0);  // a room like any other
    log("first room");
    options(kOptTime | kOptRoom);
    log("with the time");
    host.enterRoom(5);
    log("another room, most likely within the second");
    ASSERT_TRUE(host.saveGame(1));
    host.enterRoom(7);
    log("before the restore");
    ASSERT_TRUE(host.restoreGame(1));
    log("after the restore");
    // What GetCurrentRoom would answer plays no part: the stamp follows the events.
    host.engine.currentRoom = 42;
    log("still room 5");
    const std::string time = kTime;
    expectMatches(written(),
                  {
                      R"(\[ room - \] game_start)",
                      R"(\[ room 0 \] first room)",
                      R"(\[ )" + time + R"( room 0 \] with the time)",
                      R"(\[ )" + time + R"( room 5 \] another room, most likely within the second)",
                      R"(\[ )" + time + R"( room 7 \] before the restore)",
                      "---- Saved Game Restored ----",
                      R"(\[ )" + time + R"( room 5 \] after the restore)",
                      R"(\[ )" + time + R"( room 5 \] still room 5)",
                  });
}

// The event's data is the engine's int, in a slot as wide as a pointer.
TEST_F(GamePosition, TheRoomIsTheNumberTheEventCarries) {
    const struct {
        intptr_t data;
        const char* shown;
    } cases[] = {
        {299, "[ room 299 ] x"},
        {-1, "[ room -1 ] x"},
        {INT32_MIN, "[ room -2147483648 ] x"},
        {INT32_MAX, "[ room 2147483647 ] x"},
        {static_cast<intptr_t>(static_cast<uint32_t>(-7)), "[ room -7 ] x"},
    };
    options(kOptRoom);
    Lines expected;
    for (const auto& c : cases) {
        host.sendEvent(plugin_host::kEventRoomEntered, c.data);
        log("x");
        expected.push_back(c.shown);
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(GamePosition, FramesCountEveryEventOfThisRunAndARestoreDoesNotSetThemBack) {
    options(kOptTime | kOptMsec | kOptFrame);
    log("game_start");
    log("the same frame");
    host.drawFrames(1);
    log("the next");
    ASSERT_TRUE(host.saveGame(1));
    host.drawFrames(100'000);
    ASSERT_TRUE(host.restoreGame(1));
    log("restored");
    host.drawFrames(10);
    options(kOptFrame);
    log("on");
    // A room entered keeps the count.
    host.enterRoom(12);
    options(kOptRoom | kOptFrame);
    log("in room 12");
    const std::string stamp = R"(\[ )" + kTime + kMsec;
    expectMatches(written(), {
                                 stamp + R"( frame 0 \] game_start)",
                                 stamp + R"( frame 0 \] the same frame)",
                                 stamp + R"( frame 1 \] the next)",
                                 "---- Saved Game Restored ----",
                                 stamp + R"( frame 100001 \] restored)",
                                 R"(\[ frame 100011 \] on)",
                                 R"(\[ room 12 frame 100011 \] in room 12)",
                             });

    // The game started again (the plugin loaded afresh) begins in no room, at frame 0.
    host.stop();
    std::string error;
    ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    id = create("game.log");
    options(kOptRoom | kOptFrame);
    log("again");
    EXPECT_EQ(written(), (Lines{"[ room - frame 0 ] again"}));
}

// A message is formatted into 2047 bytes at most, cut where no character is split; the stamp
// goes in front of what is kept, however long it is.
TEST_F(GamePosition, TheLongerStampKeepsTheCutMessageWhole) {
    host.enterRoom(299);
    host.drawFrames(123'456);
    ASSERT_EQ(call("setLoggerPrefix", {slot("Room1")}).asInt(), 0);
    std::string euros;
    for (int i = 0; i < 700; ++i) euros += "\xe2\x82\xac";  // 2100 bytes: the cut splits one
    const std::string kept = euros.substr(0, 2046);
    options(kOptNone);
    log(euros.c_str());
    options(kOptDate | kOptTime | kOptMsec | kOptLevel | kOptPrefix | kOptRoom | kOptFrame);
    log(euros.c_str());
    const Lines lines = written();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kept);
    const std::string stamp =
        R"(\[ )" + kDate + " " + kTime + kMsec + R"( room 299 frame 123456 \] WARN Room1 )";
    std::smatch found;
    ASSERT_TRUE(std::regex_search(lines[1], found, std::regex("^" + stamp))) << lines[1];
    EXPECT_EQ(lines[1].substr(found.length(0)), kept);
}

}  // namespace
}  // namespace quillet::host_test
