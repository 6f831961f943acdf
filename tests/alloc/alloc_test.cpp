// Heap allocations while messages go through the loaded plugin: none, once it is warmed up.
//
// This program replaces malloc and its kin (handing on to the C library's allocator) and the
// global operator new. Both are exported from the executable, so the plugin's operator new and
// the C library's own calls to malloc (stdio, the time functions) resolve to them as well;
// the first test shows that the counting does reach into the plugin.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "plugin_host.h"
#include "support/temp_dir.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> mallocCalls{0};
std::atomic<uint64_t> newCalls{0};

void noteMalloc() {
    if (counting.load(std::memory_order_relaxed)) mallocCalls.fetch_add(1);
}
void noteNew() {
    if (counting.load(std::memory_order_relaxed)) newCalls.fetch_add(1);
}

}  // namespace

// The C library's allocator under its internal names, which glibc exports for this purpose.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    noteMalloc();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    noteMalloc();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    noteMalloc();
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    noteMalloc();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    noteMalloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    noteMalloc();
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}
void free(void* block) noexcept {
    __libc_free(block);
}
}

void* operator new(std::size_t size) {
    noteNew();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteNew();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace quillet {
namespace {

using hostsim::callEngineStyle;
using hostsim::slot;

struct Allocations {
    uint64_t mallocs;
    uint64_t news;
};

// Counts what `work` allocates. Nothing else may run in between: no test macro, no string.
template <class Work>
Allocations countDuring(Work work) {
    mallocCalls = 0;
    newCalls = 0;
    counting = true;
    work();
    counting = false;
    return {mallocCalls.load(), newCalls.load()};
}

class PluginAllocations : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.start(hostsim::defaultPluginPath(), error)) << error;
    }
    void TearDown() override {
        host.call("deleteLoggerAll", {});
        host.stop();
    }

    void* function(const char* name) {
        void* address = host.function(name);
        EXPECT_NE(address, nullptr) << name;
        return address;
    }
    int32_t call(const char* name, std::initializer_list<intptr_t> args) {
        return host.call(name, args).asInt();
    }
    int32_t createLogger(const std::string& path, int32_t options, int32_t bufferLines) {
        const int32_t id = call("createLogger", {slot(path.c_str()), slot(LOG_OVERWRITE)});
        EXPECT_GE(id, LOG_ID_START) << path;
        EXPECT_EQ(call("setLoggerOptionsById", {slot(id), slot(options)}), LOG_OK);
        EXPECT_EQ(call("setLoggerPrefixById", {slot(id), slot("Room1")}), LOG_OK);
        EXPECT_EQ(call("setLoggerBufferSizeById", {slot(id), slot(bufferLines)}), LOG_OK);
        return id;
    }

    test_support::TempDir folder;
    hostsim::PluginHost host;
};

constexpr int32_t kDecorated = LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_LEVEL | LOG_OPT_PREFIX;

TEST_F(PluginAllocations, CreatingALoggerIsCountedInsideThePlugin) {
    const std::string path = folder.path("created.log");
    int32_t id = 0;
    void* create = function("createLogger");
    const intptr_t args[] = {slot(path.c_str()), slot(LOG_OVERWRITE)};
    const Allocations created =
        countDuring([&] { id = static_cast<int32_t>(callEngineStyle(create, args, 2)); });
    ASSERT_GE(id, LOG_ID_START);
    // The plugin has no operator new: the logger's record and line buffer come from its
    // malloc, like the stream that opening the file makes.
    EXPECT_EQ(created.news, 0u);
    EXPECT_GT(created.mallocs, created.news);

    // The first line stored in a slot gets the slot its block: an allocation of the plugin's
    // own, with no C library call in between.
    void* log = function("log");
    const intptr_t message[] = {slot(LOG_LEVEL_INFO), slot("first")};
    const Allocations stored = countDuring([&] { callEngineStyle(log, message, 2); });
    EXPECT_GT(stored.mallocs, 0u);
}

// Every form of message, decorated and bare, with buffers of 4 and 20 lines, so that lines
// are composed, buffered, written out and handed to the file over and over.
TEST_F(PluginAllocations, MessagesAllocateNothingOnceWarm) {
    const int32_t decorated = createLogger(folder.path("decorated.log"), kDecorated, 4);
    const int32_t bare = createLogger(folder.path("bare.log"), LOG_OPT_NONE, 20);
    const std::string longBufferName = folder.path("decorated20.log");
    createLogger(longBufferName, kDecorated, 20);
    ASSERT_EQ(call("setActiveLoggerById", {slot(decorated)}), LOG_OK);

    void* log = function("log");
    void* logById = function("logById");
    void* logByName = function("logByName");
    void* logAll = function("logAll");
    const char* format = "score %d of %s";
    // Every level, so that each tag is composed; scores of one to four digits.
    auto burst = [&](int messages) {
        for (int i = 0; i < messages; ++i) {
            const intptr_t level = i % 5;
            const intptr_t score = (i * 37) % 5000;
            const intptr_t plain[] = {level, slot(format), score, slot("bob")};
            callEngineStyle(log, plain, 4);
            const intptr_t byId[] = {slot(bare), level, slot(format), score, slot("bob")};
            callEngineStyle(logById, byId, 5);
            const intptr_t byName[] = {slot(longBufferName.c_str()), level, slot(format), score,
                                       slot("bob")};
            callEngineStyle(logByName, byName, 5);
            callEngineStyle(logAll, plain, 4);
        }
    };
    burst(2000);

    // Until the clock has turned a second, so that the stamps are composed anew within the
    // count as well; with pauses, as a game's frames have them, so the files stay small.
    const std::time_t start = std::time(nullptr);
    const timespec pause{0, 2'000'000};
    int rounds = 0;
    const Allocations during = countDuring([&] {
        do {
            burst(50);
            ++rounds;
            nanosleep(&pause, nullptr);
        } while (std::time(nullptr) == start && rounds < 2000);
    });
    EXPECT_NE(std::time(nullptr), start) << "the clock did not turn within the count";
    EXPECT_EQ(during.news, 0u) << rounds * 50 * 4 << " calls";
    EXPECT_EQ(during.mallocs, 0u) << rounds * 50 * 4 << " calls";
}

}  // namespace
}  // namespace quillet
