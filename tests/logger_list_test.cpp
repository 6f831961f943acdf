// The list as a crash handler walks it: without locks, at any moment of a change.
#include "registry/logger_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "logger/logger.h"

namespace quillet {
namespace {

// A removal shifts the loggers behind the removed one forward one at a time and only then
// drops the count, so a crash in between finds the last logger listed twice. Here the walk's
// first visit makes the removal: the rest of the walk sees the list as such a crash would,
// just before the count drops. Each logger still listed is handed on once, in order.
TEST(LoggerList, AWalkThatMeetsARemovalHandsEachLoggerOnOnce) {
    constexpr int32_t kLoggers = 5;
    // Removals behind the first logger, where the walk has not been yet. Not of the last one:
    // removing that only drops the count, so that it is listed to the end of the walk.
    for (int32_t removed = 1; removed + 1 < kLoggers; ++removed) {
        SCOPED_TRACE(removed);
        std::vector<std::unique_ptr<Logger>> loggers;
        LoggerList list;
        ASSERT_TRUE(list.reserve(kLoggers));
        std::vector<int32_t> expected;
        for (int32_t id = 1; id <= kLoggers; ++id) {
            loggers.push_back(std::make_unique<Logger>(id));
            list.append(loggers.back().get());
            if (id != removed + 1) expected.push_back(id);
        }
        std::vector<int32_t> visited;
        list.forEachOnce([&](Logger& logger) {
            if (visited.empty()) list.removeAt(removed);
            visited.push_back(logger.id());
        });
        EXPECT_EQ(visited, expected);
        list.release();
    }
}

}  // namespace
}  // namespace quillet
