// LOG_OPT_ENGINE as the engine sees it: every line a logger with the option records, markers
// included, reaches the engine's log when it is written out, as the file gets it, at the
// engine's level for it: through Log on engines of interface 29 and later, PrintDebugConsole on
// those from 11, nothing before. The engine's log holds exactly the lines the file holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "support/form_calls.h"
#include "support/log_lines.h"

namespace quillet::host_test {
namespace {

using plugin_host::EngineLogLine;
using plugin_host::FakeEngine;
using test_support::Form;
using test_support::formName;
using test_support::kFourForms;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using Lines = std::vector<std::string>;

constexpr int32_t kOptTime = 2;
constexpr int32_t kOptPrefix = 4;
constexpr int32_t kOptLevel = 32;
constexpr int32_t kOptEngine = 64;
constexpr int32_t kOptMsec = 128;

// The texts of the lines the engine was handed.
Lines texts(const std::vector<EngineLogLine>& log) {
    Lines result;
    for (const EngineLogLine& line : log) result.push_back(line.text);
    return result;
}

class EngineLog : public PluginTest {
  protected:
    explicit EngineLog(int32_t engineVersion = 30) : PluginTest(engineVersion) {}

    int32_t log(int32_t level, const char* text) {
        return call("log", {slot(level), slot("%s"), slot(text)}).asInt();
    }
    const std::vector<EngineLogLine>& handed() const { return host.engine.engineLog; }
};

class EngineLogOnVersion : public EngineLog, public ::testing::WithParamInterface<int32_t> {
  protected:
    EngineLogOnVersion() : EngineLog(GetParam()) {}
};

TEST_P(EngineLogOnVersion, EveryLineRecordedGoesToTheEngineAsTheFileGetsIt) {
    create("game.log");
    ASSERT_EQ(call("setLoggerPrefix", {slot("Room1")}).asInt(), 0);
    ASSERT_EQ(
        call("setLoggerOptions", {slot(kOptEngine | kOptTime | kOptMsec | kOptLevel | kOptPrefix)})
            .asInt(),
        0);
    for (int32_t level = 0; level <= 5; ++level) {
        ASSERT_EQ(log(level, ("level " + std::to_string(level)).c_str()), 0);
    }
    ASSERT_EQ(call("changeLoggerLogFile", {slot("next.log"), slot(0)}).asInt(), 0);
    ASSERT_EQ(log(1, "in the next file"), 0);
    ASSERT_EQ(call("deleteLogger").asInt(), 0);

    // All but the first start marker, which came before the option.
    Lines recorded = lines(dir.path("game.log"));
    ASSERT_EQ(recorded.size(), 8u);
    EXPECT_EQ(recorded.front(), kStart);
    recorded.erase(recorded.begin());
    for (const std::string& line : lines(dir.path("next.log"))) recorded.push_back(line);
    ASSERT_EQ(recorded.size(), 10u);
    EXPECT_EQ(recorded[6], kStop);
    EXPECT_EQ(recorded[7], kStart);

    std::vector<EngineLogLine> expected;
    const int32_t version = host.engine.version();
    // DEBUG to FATAL, a script's level 5, the markers, and the message in the next file.
    const int32_t engineLevels[] = {6, 5, 4, 3, 2, 5, 5, 5, 5, 5};
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        if (version >= 29) {
            expected.push_back({engineLevels[i], "%s", recorded[i]});
        } else if (version >= 11) {
            expected.push_back({std::nullopt, "", recorded[i]});
        }
    }
    EXPECT_EQ(handed(), expected);
}

INSTANTIATE_TEST_SUITE_P(InterfaceVersions, EngineLogOnVersion,
                         ::testing::Values(30, 29, 28, 27, 11, 10, 3));

// A line goes to the engine when it goes to the file: one that clearLoggerBuffer drops
// reaches neither, the start marker included.
TEST_F(EngineLog, LinesGoWhenWrittenOutNotWhenRecorded) {
    ASSERT_EQ(call("createLogger", {slot("game.log"), slot(0)}).asInt(), 1);
    ASSERT_EQ(call("setLoggerOptions", {slot(kOptEngine | kOptLevel)}).asInt(), 0);
    ASSERT_EQ(call("clearLoggerBuffer").asInt(), 0);  // the start marker goes unwritten
    // Per cent signs in the line are the line's: the engine is given "%s" as the format.
    ASSERT_EQ(call("log", {slot(2), slot("100%% of %s"), slot("%s%n%d")}).asInt(), 0);
    ASSERT_EQ(log(1, "dropped"), 0);
    EXPECT_EQ(handed(), (std::vector<EngineLogLine>{})) << "still buffered";
    ASSERT_EQ(call("clearLoggerBuffer").asInt(), 0);
    ASSERT_EQ(call("log", {slot(2), slot("100%% of %s"), slot("%s%n%d")}).asInt(), 0);
    ASSERT_EQ(call("forceLoggerBufferWriteToDisk").asInt(), 0);
    EXPECT_EQ(handed(), (std::vector<EngineLogLine>{{4, "%s", "WARN 100% of %s%n%d"}}));
    ASSERT_EQ(call("deleteLogger").asInt(), 0);
    const Lines file = lines(dir.path("game.log"));
    EXPECT_EQ(file, (Lines{"WARN 100% of %s%n%d", kStop}));
    EXPECT_EQ(texts(handed()), file);
}

TEST_F(EngineLog, MessagesTheLoggerRefusesAreNotHanded) {
    const int32_t id = create("game.log");
    const int32_t quiet = create("quiet.log");
    const auto set = [&](const char* setter, int32_t value) {
        ASSERT_EQ(call(setter, {slot(id), slot(value)}).asInt(), 0) << setter;
    };
    const struct {
        const char* what;
        const char* setter;
        int32_t value;
        int32_t result;
    } cases[] = {
        {"below the base level", "setLoggerBaseLevelById", 2, -7},
        {"switched off", "setLoggerStatusById", 0, -5},
        {"no prefix", "setLoggerOptionsById", kOptEngine | kOptPrefix, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set("setLoggerOptionsById", kOptEngine);
        set(c.setter, c.value);
        EXPECT_EQ(call("logById", {slot(id), slot(1), slot("refused")}).asInt(), c.result);
        set("setLoggerBaseLevelById", 0);
        set("setLoggerStatusById", 1);
    }
    set("setLoggerOptionsById", kOptEngine);
    // A logger without the option keeps its lines to its file.
    EXPECT_EQ(call("logById", {slot(quiet), slot(1), slot("quiet")}).asInt(), 0);
    EXPECT_EQ(call("logAll", {slot(1), slot("to all")}).asInt(), 0);
    EXPECT_EQ(call("forceLoggerBufferWriteToDiskAll").asInt(), 0);
    // The start marker was recorded before the option was set.
    EXPECT_EQ(texts(handed()), Lines{"to all"});
}

TEST_F(EngineLog, EverySetLoggerOptionsFormSwitchesTheOptionOnAndOff) {
    const int32_t id = create("game.log");
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        const auto set = [&](int32_t options) {
            switch (form) {
                case Form::Active:
                    return call("setLoggerOptions", {slot(options)}).asInt();
                case Form::Id:
                    return call("setLoggerOptionsById", {slot(id), slot(options)}).asInt();
                case Form::Name:
                    return call("setLoggerOptionsByName", {slot("game.log"), slot(options)})
                        .asInt();
                case Form::All:
                    return call("setLoggerOptionsAll", {slot(options)}).asInt();
            }
            return -1;
        };
        host.engine.engineLog.clear();
        ASSERT_EQ(set(kOptEngine | kOptLevel), 0);
        ASSERT_EQ(log(1, "on"), 0);
        ASSERT_EQ(set(kOptLevel), 0);
        ASSERT_EQ(log(1, "off"), 0);
        // The option a line was recorded with decides, as for its decorations.
        ASSERT_EQ(set(kOptEngine | kOptLevel), 0);
        ASSERT_EQ(call("forceLoggerBufferWriteToDisk").asInt(), 0);
        ASSERT_EQ(set(kOptLevel), 0);
        EXPECT_EQ(texts(handed()), Lines{"INFO on"});
    }
}

// The engine may be on its way out when the module is unloaded: the loggers closed then write
// their last lines and stop markers to their files alone.
TEST_F(EngineLog, NothingIsHandedOnceTheModuleIsUnloaded) {
    create("game.log");
    ASSERT_EQ(call("setLoggerOptions", {slot(kOptEngine)}).asInt(), 0);
    ASSERT_EQ(log(1, "before"), 0);
    ASSERT_EQ(call("forceLoggerBufferWriteToDisk").asInt(), 0);
    ASSERT_EQ(log(1, "at the quit"), 0);
    host.library.unload();
    EXPECT_EQ(texts(handed()), Lines{"before"});
    EXPECT_EQ(lines(dir.path("game.log")), (Lines{kStart, "before", "at the quit", kStop}));
}

// Lines go to the engine that started the module last.
TEST_F(EngineLog, ASecondEngineStartupTakesTheLinesOver) {
    create("game.log");
    ASSERT_EQ(call("setLoggerOptions", {slot(kOptEngine)}).asInt(), 0);
    ASSERT_EQ(log(1, "first"), 0);
    ASSERT_EQ(call("forceLoggerBufferWriteToDisk").asInt(), 0);

    FakeEngine older(28);
    using EngineStartup = void(host::IAGSEngine*);
    reinterpret_cast<EngineStartup*>(host.library.symbol("AGS_EngineStartup"))(
        older.agsInterface());
    ASSERT_EQ(older.call("log", 1, "%s", "second").asInt(), 0);
    ASSERT_EQ(older.call("forceLoggerBufferWriteToDisk").asInt(), 0);
    EXPECT_EQ(texts(handed()), Lines{"first"});
    EXPECT_EQ(older.engineLog, (std::vector<EngineLogLine>{{std::nullopt, "", "second"}}));
    EXPECT_EQ(older.strayCalls, Lines{});
}

}  // namespace
}  // namespace quillet::host_test
