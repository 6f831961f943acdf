// The log files as the plugin writes them through the system's own calls: as many open at once
// as a game wants (more than the 512 streams the C runtime allows on Windows), and their bytes
// as a file written in text mode has them, CR LF on Windows.
#include <gtest/gtest.h>

#include <string>

#include "logger/log_constants.h"
#include "plugin_fixture.h"
#include "support/log_lines.h"

namespace quillet::host_test {
namespace {

using test_support::kStart;
using test_support::kStop;
using test_support::readFile;

#ifdef _WIN32
const std::string kLineEnd = "\r\n";
#else
const std::string kLineEnd = "\n";
#endif

TEST_F(PluginTest, SixHundredLoggersEachWriteTheirOwnFile) {
    constexpr int kLoggers = 600;
    for (int i = 1; i <= kLoggers; ++i) {
        const std::string name = "many" + std::to_string(i) + ".log";
        ASSERT_EQ(call("createLogger", {slot(name.c_str()), slot(LOG_OVERWRITE)}).asInt(), i);
    }
    expectInt(call("logAll", {slot(LOG_LEVEL_INFO), slot("to every file")}), LOG_OK, "logAll");
    expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
    const std::string expected = kStart + kLineEnd + "to every file" + kLineEnd + kStop + kLineEnd;
    for (int i = 1; i <= kLoggers; ++i) {
        ASSERT_EQ(readFile(dir.path("many" + std::to_string(i) + ".log")), expected) << i;
    }
}

// A line feed inside a message ends a line in the file as the line's own end does.
TEST_F(PluginTest, LineFeedsInAMessageAreWrittenAsLineEnds) {
    ASSERT_EQ(create("feeds.log"), LOG_ID_START);
    expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("one\ntwo\n\nthree")}), LOG_OK, "log");
    expectInt(call("deleteLogger"), LOG_OK, "deleteLogger");
    EXPECT_EQ(readFile(dir.path("feeds.log")), kStart + kLineEnd + "one" + kLineEnd + "two" +
                                                   kLineEnd + kLineEnd + "three" + kLineEnd +
                                                   kStop + kLineEnd);
}

}  // namespace
}  // namespace quillet::host_test
