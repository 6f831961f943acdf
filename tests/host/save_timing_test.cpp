// What a save costs a game with many loggers: the engine waits for the plugin at SAVEGAME, so
// a save of 100 loggers must take under a millisecond. Apart from the other host tests, which
// also run under valgrind, where no time means anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "plugin_fixture.h"

namespace quillet::host_test {
namespace {

TEST_F(PluginTest, ASaveOfAHundredLoggersTakesUnderAMillisecond) {
    for (int i = 0; i < 100; ++i) {
        const std::string name = "room" + std::to_string(i) + ".log";
        const int32_t id = create(name.c_str());
        ASSERT_EQ(call("setLoggerPrefixById", {slot(id), slot(name.c_str())}).asInt(), 0);
    }
    // The best of several, as the machine is shared; the first warms the files' buffers.
    using Clock = std::chrono::steady_clock;
    Clock::duration best = Clock::duration::max();
    for (int run = 0; run < 20; ++run) {
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(host.saveGame(1));
        best = std::min(best, Clock::now() - start);
    }
    const double microseconds = std::chrono::duration<double, std::micro>(best).count();
    std::printf("a save of 100 loggers (%zu bytes): %.1f us\n",
                host.savedGames.at(1).pluginData->size(), microseconds);
    EXPECT_LT(microseconds, 1000.0);
}

}  // namespace
}  // namespace quillet::host_test
