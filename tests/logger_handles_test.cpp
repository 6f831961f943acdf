// The pool of handles: its fixed capacity, reuse of freed entries, and the check that an
// address the engine hands back is one of ours.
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

TEST_F(LoggerHandlesTest, AFullPoolRefusesAndAFreedEntryIsUsedAgain) {
    std::vector<LoggerHandle*> made;
    for (int32_t id = 1; id <= LoggerHandles::kHandleCapacity; ++id) {
        LoggerHandle* handle = handles.makeHandle(id);
        ASSERT_NE(handle, nullptr) << id;
        made.push_back(handle);
    }
    EXPECT_EQ(std::set<LoggerHandle*>(made.begin(), made.end()).size(), made.size());
    EXPECT_EQ(handles.makeHandle(LoggerHandles::kHandleCapacity + 1), nullptr);
    EXPECT_EQ(handles.inUseCount(), LoggerHandles::kHandleCapacity);

    handles.release(*made[7]);
    handles.release(*made[7]);  // a second release changes nothing
    EXPECT_EQ(handles.inUseCount(), LoggerHandles::kHandleCapacity - 1);
    EXPECT_EQ(handles.existingHandleOn(8), nullptr);
    EXPECT_EQ(handles.makeHandle(9000), made[7]);
    EXPECT_EQ(handles.existingHandleOn(9000), made[7]);
    EXPECT_EQ(handles.existingHandleOn(9), made[8]);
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
