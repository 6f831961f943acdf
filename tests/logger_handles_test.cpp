// The pool of handles: its fixed capacity, reuse of freed entries, and the check that an
// address the engine hands back is one of ours.
#include "registry/logger_handles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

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

}  // namespace
}  // namespace quillet
