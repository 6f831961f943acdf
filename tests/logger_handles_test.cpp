// The store of handles: its growth in steps, reuse of freed entries, the check that an address
// the engine hands back is one of ours, and the handles rebuilt from a saved game.
#include "registry/logger_handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "registry/script_api.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

class LoggerHandlesTest : public ::testing::Test {
  protected:
    void TearDown() override { handles.releaseAll(); }
    LoggerHandles& handles = loggerHandles();
};

// The store grows in steps as handles are made, none ever moving, and every handle is found
// from its address whichever step holds it; a freed entry is used again before the store grows.
TEST_F(LoggerHandlesTest, TheStoreGrowsInStepsAndUsesFreedEntriesFirst) {
    constexpr int32_t kFirst = LoggerHandles::kFirstStepHandles;
    constexpr int32_t kCount = kFirst + 2 * kFirst + 100;  // into the third step
    std::vector<LoggerHandle*> made;
    for (int32_t id = 1; id <= kCount; ++id) {
        LoggerHandle* handle = handles.makeHandle(id);
        ASSERT_NE(handle, nullptr) << id;
        made.push_back(handle);
        if (id == kFirst) {
            EXPECT_EQ(handles.stepCount(), 1);
        }
    }
    EXPECT_EQ(handles.stepCount(), 3);
    EXPECT_EQ(handles.inUseCount(), kCount);
    EXPECT_EQ(std::set<LoggerHandle*>(made.begin(), made.end()).size(), made.size());
    for (int32_t at = 0; at < kCount; ++at) {
        ASSERT_EQ(handles.handleAt(made[at]), made[at]) << at;
        ASSERT_EQ(made[at]->loggerId, at + 1) << "moved: " << at;
    }
    EXPECT_EQ(handles.existingHandleOn(kCount), made.back());

    // Past the last entry used, and inside handles of a later step.
    const char* last = reinterpret_cast<const char*>(made.back());
    const char* later = reinterpret_cast<const char*>(made[kFirst + 5]);
    for (const char* address : {last + sizeof(LoggerHandle), last + 4, later + 1}) {
        EXPECT_EQ(handles.handleAt(address), nullptr) << static_cast<const void*>(address);
    }

    handles.release(*made[7]);
    handles.release(*made[7]);  // a second release changes nothing
    handles.release(*made[kCount - 3]);
    EXPECT_EQ(handles.inUseCount(), kCount - 2);
    EXPECT_EQ(handles.handleAt(made[kCount - 3]), nullptr) << "a freed handle";
    EXPECT_EQ(handles.existingHandleOn(8), nullptr);
    const std::set<LoggerHandle*> freed = {made[7], made[kCount - 3]};
    LoggerHandle* again = handles.makeHandle(90000);
    LoggerHandle* another = handles.makeHandle(90001);
    EXPECT_EQ(std::set<LoggerHandle*>({again, another}), freed);
    EXPECT_EQ(handles.existingHandleOn(90000), again);
    EXPECT_EQ(handles.existingHandleOn(9), made[8]);
    EXPECT_EQ(handles.stepCount(), 3);
    EXPECT_EQ(handles.inUseCount(), kCount);
}

TEST_F(LoggerHandlesTest, OnlyTheAddressOfAHandleInUseIsBelieved) {
    LoggerHandle* first = handles.makeHandle(1);
    LoggerHandle* second = handles.makeHandle(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(handles.handleAt(first), first);
    EXPECT_EQ(handles.handleAt(second), second);
    const char* base = reinterpret_cast<const char*>(first);
    const void* notHandles[] = {
        nullptr,
        base - sizeof(LoggerHandle),           // before the pool
        base + 1,                              // inside a handle
        second + 1,                            // past every entry ever used
        base + sizeof(LoggerHandle) * 100000,  // far past the pool
        &handles,                              // anything else
    };
    for (const void* address : notHandles) EXPECT_EQ(handles.handleAt(address), nullptr) << address;
    handles.release(*first);
    EXPECT_EQ(handles.handleAt(first), nullptr) << "a freed handle";
}

TEST_F(LoggerHandlesTest, AHandleWithNoLoggerIsNeverFoundAsOne) {
    LoggerHandle* closed = handles.makeHandle(LoggerHandles::kNoLogger);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(handles.existingHandleOn(LoggerHandles::kNoLogger), nullptr);
    EXPECT_EQ(loggerOf(*closed), nullptr);
}

// A handle rebuilt from a saved game leads to the logger its bytes name only when a live one
// bears both the id and the name at the check, and no other handle leads there already.
TEST_F(LoggerHandlesTest, ARebuiltHandleLeadsToTheLoggerOfItsIdAndNameAlone) {
    test_support::TempDir dir;
    const std::string story = dir.path("story.log");
    const std::string other = dir.path("other.log");
    const int32_t storyId = script::createLogger(story.c_str(), LOG_OVERWRITE);
    const int32_t otherId = script::createLogger(other.c_str(), LOG_OVERWRITE);
    ASSERT_GT(storyId, 0);
    ASSERT_GT(otherId, 0);
    const auto rebuild = [this](int32_t id, const std::string& name) {
        LoggerHandle* handle = handles.makeRebuiltHandle(id, name.data(), name.size());
        EXPECT_NE(handle, nullptr);
        EXPECT_EQ(handle->loggerId, LoggerHandles::kNoLogger) << "none before its check";
        return handle;
    };
    LoggerHandle* right = rebuild(storyId, story);
    LoggerHandle* secondOnStory = rebuild(storyId, story);
    LoggerHandle* otherName = rebuild(otherId, story);
    LoggerHandle* noSuchId = rebuild(otherId + 1000, other);
    LoggerHandle* shorterName = rebuild(otherId, other.substr(0, other.size() - 1));
    // Let go of before its check: the entry it had is a new handle's, which the check leaves.
    LoggerHandle* letGo = rebuild(otherId, other);
    handles.release(*letGo);
    LoggerHandle* reused = handles.makeHandle(LoggerHandles::kNoLogger);
    ASSERT_EQ(reused, letGo);
    EXPECT_TRUE(handles.anyAwaitingCheck());

    handles.checkRebuiltHandles();
    EXPECT_FALSE(handles.anyAwaitingCheck());
    EXPECT_EQ(loggerOf(*right), loggerRegistry().findLoggerById(storyId));
    for (LoggerHandle* closed : {secondOnStory, otherName, noSuchId, shorterName, reused}) {
        EXPECT_EQ(closed->loggerId, LoggerHandles::kNoLogger);
        EXPECT_EQ(loggerOf(*closed), nullptr);
    }
    EXPECT_EQ(handles.existingHandleOn(storyId), right);
    EXPECT_EQ(handles.existingHandleOn(otherId), nullptr);
    EXPECT_EQ(script::deleteLoggerAll(), LOG_OK);
}

// A rebuilt handle used before any check (an engine that sends no event after a restore of a
// save without Quillet data) is checked then, and so is every other one waiting.
TEST_F(LoggerHandlesTest, ARebuiltHandleUsedBeforeItsCheckIsCheckedThen) {
    test_support::TempDir dir;
    const std::string name = dir.path("a.log");
    const int32_t id = script::createLogger(name.c_str(), LOG_OVERWRITE);
    ASSERT_GT(id, 0);
    LoggerHandle* first = handles.makeRebuiltHandle(id, name.data(), name.size());
    LoggerHandle* second = handles.makeRebuiltHandle(id + 1, name.data(), name.size());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(handles.handleAt(second), second);
    EXPECT_EQ(loggerOf(*second), nullptr);
    EXPECT_FALSE(handles.anyAwaitingCheck());
    EXPECT_EQ(first->loggerId, id);
    EXPECT_EQ(script::deleteLoggerAll(), LOG_OK);
}

}  // namespace
}  // namespace quillet
