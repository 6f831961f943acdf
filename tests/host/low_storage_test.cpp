// A 64-bit engine before AGS 3.6.2.7 reads a text only below 2 GiB. Where no storage can be had
// there, the loggers work all the same and a text function answers the empty text, which the
// engine can read: never an address it would cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "support/log_lines.h"
#include "support/low_address_space.h"

namespace quillet::host_test {
namespace {

using test_support::kStart;
using test_support::kStop;
using test_support::lines;

constexpr int32_t kOk = 0;
constexpr int32_t kOptPrefix = 4;

plugin_host::EngineVersion engine360() {
    return *plugin_host::EngineVersion::ofRelease("3.6.0.60");
}

// Taken before the plugin starts, and so before it takes anything there itself.
class NothingBelow2GiB : public PluginTest {
  protected:
    NothingBelow2GiB() : PluginTest(engine360()) {}
    void SetUp() override {
        if (!kWidePointers) GTEST_SKIP() << "a 32-bit engine reads every address";
        if (!taken.whole()) GTEST_SKIP() << "the space below 2 GiB cannot be taken here";
        started = true;
        PluginTest::SetUp();
    }
    void TearDown() override {
        if (started) PluginTest::TearDown();
    }
    void expectEmpty(const char* name, const std::vector<intptr_t>& args) const {
        expectTextAsRead(host.engine, call(name, args), "", name);
    }

    test_support::LowAddressSpaceTaken taken;
    bool started = false;
};

TEST_F(NothingBelow2GiB, LoggersWorkAndEveryTextFunctionAnswersTheEmptyText) {
    const int32_t id = create("a.log");
    ASSERT_EQ(call("setLoggerPrefix", {slot("[room 1]")}).asInt(), kOk);
    ASSERT_EQ(call("setLoggerOptions", {slot(kOptPrefix)}).asInt(), kOk);
    ASSERT_EQ(call("log", {slot(1), slot("score %d"), slot(10)}).asInt(), kOk);
    ASSERT_EQ(call("createLogger", {slot("no/such/folder.log"), slot(0)}).asInt(), -2);
    for (const auto& [name, args] : std::vector<std::pair<const char*, std::vector<intptr_t>>>{
             {"getActiveLoggerName", {}},
             {"getLoggerNameById", {slot(id)}},
             {"getLoggerNameById", {slot(99)}},
             {"getLoggerPrefix", {}},
             {"getLoggerPrefixById", {slot(id)}},
             {"getLoggerPrefixByName", {slot("a.log")}},
             {"getLoggerPrefixByName", {slot("none.log")}},
             {"getLastLoggerError", {}},
         }) {
        expectEmpty(name, args);
    }
    // The lookups by name still find it, and the type's texts are the engine's own Strings.
    expectInt(call("getLoggerIdByName", {slot("a.log")}), id, "by name");
    const intptr_t handle = call("Logger::FindById", {slot(id)}).held;
    ASSERT_NE(handle, 0);
    const EngineResult fileName = call("Logger::get_FileName", {handle});
    ASSERT_TRUE(host.engine.objects.isScriptString(fileName.asText()));
    EXPECT_STREQ(fileName.asText(), "a.log");
    ASSERT_EQ(call("deleteLogger").asInt(), kOk);
    EXPECT_EQ(lines("a.log"), (std::vector<std::string>{kStart, "[room 1] score 10", kStop}));
}

// Taken once the plugin runs: what it placed below 2 GiB at the start stays readable, a text
// that found no room there answers the empty text.
class LowStorageRunsOut : public PluginTest {
  protected:
    LowStorageRunsOut() : PluginTest(engine360()) {}
};

TEST_F(LowStorageRunsOut, ATextStoredAboveAnswersTheEmptyTextTheOthersStayWhole) {
    if (!kWidePointers) GTEST_SKIP() << "a 32-bit engine reads every address";
    const int32_t id = create("a.log");
    const test_support::LowAddressSpaceTaken taken;
    if (!taken.whole()) GTEST_SKIP() << "the space below 2 GiB cannot be taken here";
    // A prefix too long for the blocks the plugin carves goes to storage of its own.
    const std::string longPrefix(5000, 'p');
    ASSERT_EQ(call("setLoggerPrefix", {slot(longPrefix)}).asInt(), kOk);
    ASSERT_EQ(call("setLoggerOptions", {slot(kOptPrefix)}).asInt(), kOk);
    ASSERT_EQ(call("log", {slot(1), slot("kept")}).asInt(), kOk);
    expectTextAsRead(host.engine, call("getLoggerPrefix"), "", "the long prefix");
    expectTextAsRead(host.engine, call("getLoggerNameById", {slot(id)}), "a.log", "the name");
    expectTextAsRead(host.engine, call("getLoggerNameById", {slot(99)}), "LOG_PARAM_ERROR",
                     "a refusal");
    expectTextAsRead(host.engine, call("getLoggerPrefixByName", {slot("b.log")}), "LOG_NOT_FOUND",
                     "a refusal");
    ASSERT_EQ(call("deleteLogger").asInt(), kOk);
    EXPECT_EQ(lines("a.log"), (std::vector<std::string>{kStart, longPrefix + " kept", kStop}));
}

}  // namespace
}  // namespace quillet::host_test
