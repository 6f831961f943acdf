// Heap allocations while messages go through the loaded plugin: none, once it is warmed up;
// and every one the plugin does make may fail, which the call then answers.
//
// This program replaces malloc and its kin (handing on to the C library's allocator) and the
// global operator new. Both are exported from the executable, so the plugin's operator new and
// the C library's own calls to malloc (the time functions, say) resolve to them as well;
// the first test shows that the counting does reach into the plugin.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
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

// Which allocation from now fails: 0 the next one, -1 none. It fails once; the others go on.
std::atomic<int64_t> failingAllocation{-1};
bool failsNow() {
    const int64_t left = failingAllocation.load(std::memory_order_relaxed);
    if (left < 0) return false;
    failingAllocation.store(left - 1, std::memory_order_relaxed);
    return left == 0;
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
    return failsNow() ? nullptr : __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    noteMalloc();
    return failsNow() ? nullptr : __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    noteMalloc();
    return failsNow() ? nullptr : __libc_realloc(block, size);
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

using plugin_host::ScriptFunction;
using plugin_host::slot;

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
        ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    }
    void TearDown() override {
        host.call("deleteLoggerAll");
        host.stop();
    }

    ScriptFunction function(const char* name) {
        ScriptFunction function = host.scriptFunction(name);
        EXPECT_TRUE(function) << name;
        return function;
    }
    template <class... Args>
    int32_t call(const char* name, const Args&... args) {
        return host.call(name, args...).asInt();
    }
    int32_t createLogger(const std::string& path, int32_t options, int32_t bufferLines) {
        const int32_t id = call("createLogger", path, LOG_OVERWRITE);
        EXPECT_GE(id, LOG_ID_START) << path;
        EXPECT_EQ(call("setLoggerOptionsById", id, options), LOG_OK);
        EXPECT_EQ(call("setLoggerPrefixById", id, "Room1"), LOG_OK);
        EXPECT_EQ(call("setLoggerBufferSizeById", id, bufferLines), LOG_OK);
        return id;
    }

    test_support::TempDir folder;
    plugin_host::PluginHost host;
};

constexpr int32_t kDecorated = LOG_OPT_DATE | LOG_OPT_TIME | LOG_OPT_LEVEL | LOG_OPT_PREFIX;

TEST_F(PluginAllocations, CreatingALoggerIsCountedInsideThePlugin) {
    const std::string path = folder.path("created.log");
    int32_t id = 0;
    const ScriptFunction create = function("createLogger");
    const intptr_t args[] = {slot(path), slot(LOG_OVERWRITE)};
    const Allocations created = countDuring([&] { id = create.call(args, 2).asInt(); });
    ASSERT_GE(id, LOG_ID_START);
    // The plugin has no operator new: the logger's record, its line buffer and the byte buffer
    // of its file come from its malloc.
    EXPECT_EQ(created.news, 0u);
    EXPECT_GT(created.mallocs, created.news);

    // The first line stored in a slot gets the slot its block: an allocation of the plugin's
    // own, with no C library call in between.
    const ScriptFunction log = function("log");
    const intptr_t message[] = {slot(LOG_LEVEL_INFO), slot("first")};
    const Allocations stored = countDuring([&] { log.call(message, 2); });
    EXPECT_GT(stored.mallocs, 0u);
}

// Every form of message, decorated and bare, with buffers of 4 and 20 lines, so that lines
// are composed, buffered, written out and handed to the file over and over; to the engine's
// log with milliseconds in the stamp (the stand-in engine only counts those lines, so that what
// is counted here is the plugin's); and with the room and the frame in the stamp, while the
// engine draws frames and changes rooms in between.
TEST_F(PluginAllocations, MessagesAllocateNothingOnceWarm) {
    host.engine.keepEngineLog = false;
    const int32_t decorated = createLogger(folder.path("decorated.log"), kDecorated, 4);
    const int32_t bare = createLogger(folder.path("bare.log"), LOG_OPT_NONE, 20);
    const std::string longBufferName = folder.path("decorated20.log");
    createLogger(longBufferName, kDecorated, 20);
    createLogger(folder.path("engine.log"), kDecorated | LOG_OPT_MSEC | LOG_OPT_ENGINE, 4);
    createLogger(folder.path("position.log"),
                 kDecorated | LOG_OPT_MSEC | LOG_OPT_ROOM | LOG_OPT_FRAME, 4);
    ASSERT_EQ(call("setActiveLoggerById", decorated), LOG_OK);
    // Called as the engine calls it, with nothing of the stand-in's in between.
    const auto onEvent =
        reinterpret_cast<intptr_t (*)(int, intptr_t)>(host.library.symbol("AGS_EngineOnEvent"));
    ASSERT_NE(onEvent, nullptr);
    constexpr int kFrameDrawn = 4;
    constexpr int kRoomEntered = 0x100;

    const ScriptFunction log = function("log");
    const ScriptFunction logById = function("logById");
    const ScriptFunction logByName = function("logByName");
    const ScriptFunction logAll = function("logAll");
    const char* format = "score %d of %s";
    // Every level, so that each tag is composed; scores of one to four digits.
    auto burst = [&](int messages) {
        for (int i = 0; i < messages; ++i) {
            const intptr_t level = i % 5;
            const intptr_t score = (i * 37) % 5000;
            const intptr_t plain[] = {level, slot(format), score, slot("bob")};
            log.call(plain, 4);
            const intptr_t byId[] = {slot(bare), level, slot(format), score, slot("bob")};
            logById.call(byId, 5);
            const intptr_t byName[] = {slot(longBufferName), level, slot(format), score,
                                       slot("bob")};
            logByName.call(byName, 5);
            logAll.call(plain, 4);
            onEvent(kFrameDrawn, 0);
            if (i % 16 == 0) onEvent(kRoomEntered, i % 300);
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
    // The engine gets the lines as they are written out: the last ones still wait.
    ASSERT_EQ(call("forceLoggerBufferWriteToDiskAll"), LOG_OK);
    EXPECT_GE(host.engine.engineLogLines, (2000 + rounds * 50) * 1u) << "logAll reaches the engine";
}

// A file kept within a small limit is retired over and over: the names of the retired files
// and the reopening take no allocation either.
TEST_F(PluginAllocations, RetiringAFullFileAllocatesNothing) {
    const int32_t id = createLogger(folder.path("limited.log"), kDecorated | LOG_OPT_FLUSH, 4);
    ASSERT_EQ(call("setLoggerFileLimitById", id, 1, 2), LOG_OK);
    const ScriptFunction log = function("log");
    const intptr_t message[] = {slot(LOG_LEVEL_INFO), slot("a line of a game that goes on")};
    for (int i = 0; i < 200; ++i) log.call(message, 2);
    const Allocations during = countDuring([&] {
        for (int i = 0; i < 2000; ++i) log.call(message, 2);
    });
    EXPECT_EQ(during.news, 0u);
    EXPECT_EQ(during.mallocs, 0u);
    std::ifstream retired(folder.path("limited.2.log"));
    EXPECT_TRUE(retired.good()) << "the file was retired";
}

// Calls the plugin's `name` engine-style with its allocation number `which` failing; nothing
// but the plugin runs meanwhile. Answers the call's result, and whether that allocation was
// made (and so failed).
struct FailedCall {
    int32_t result;
    bool failed;
};
FailedCall callFailing(plugin_host::PluginHost& host, int64_t which, const char* name,
                       std::initializer_list<intptr_t> args) {
    const plugin_host::ScriptFunction function = host.scriptFunction(name);
    failingAllocation = which;
    const intptr_t result = function.call(args.begin(), args.size()).raw;
    const bool failed = failingAllocation.load() < 0;
    failingAllocation = -1;
    return {static_cast<int32_t>(result), failed};
}

// Each allocation of a creation in turn fails. Where the logger cannot be had the creation
// answers LOG_SYS_ERROR and uses up no id; a logger left without its line buffer is created
// but refuses messages with LOG_SYS_ERROR.
TEST_F(PluginAllocations, EveryAllocationOfACreationMayFail) {
    int32_t nextId = LOG_ID_START;
    bool createdUnhurt = false;
    const std::string path = folder.path("failing.log");
    for (int64_t which = 0; which < 200 && !createdUnhurt; ++which) {
        SCOPED_TRACE(which);
        const FailedCall created =
            callFailing(host, which, "createLogger", {slot(path.c_str()), slot(LOG_OVERWRITE)});
        createdUnhurt = !created.failed;
        if (created.failed && created.result == LOG_SYS_ERROR) {
            EXPECT_EQ(call("getLoggerIdByName", path.c_str()), LOG_NOT_FOUND);
            continue;
        }
        const int32_t id = created.result;
        ASSERT_EQ(id, nextId++);
        const int32_t logged = call("logById", id, LOG_LEVEL_INFO, "hello");
        if (created.failed) {
            EXPECT_TRUE(logged == LOG_OK || logged == LOG_SYS_ERROR) << logged;
        } else {
            EXPECT_EQ(logged, LOG_OK);
        }
        ASSERT_EQ(call("deleteLoggerById", id), LOG_OK);
    }
    EXPECT_TRUE(createdUnhurt);
}

TEST_F(PluginAllocations, AFailedBufferLeavesNoneAndMessagesAreRefused) {
    const int32_t id = createLogger(folder.path("unbuffered.log"), LOG_OPT_NONE, 4);
    const FailedCall resized = callFailing(host, 0, "setLoggerBufferSizeById", {slot(id), slot(8)});
    ASSERT_TRUE(resized.failed);
    EXPECT_EQ(resized.result, LOG_OK);
    EXPECT_EQ(call("getLoggerBufferSizeById", id), 8);
    EXPECT_EQ(call("logById", id, LOG_LEVEL_INFO, "lost"), LOG_SYS_ERROR);
    EXPECT_EQ(call("getLoggerBufferLinesUsedById", id), 0);

    ASSERT_EQ(call("setLoggerBufferSizeById", id, 4), LOG_OK);
    EXPECT_EQ(call("logById", id, LOG_LEVEL_INFO, "kept"), LOG_OK);
    EXPECT_EQ(call("getLoggerBufferLinesUsedById", id), 1);
}

TEST_F(PluginAllocations, ALineWhoseSlotCannotGrowIsRefused) {
    const int32_t id = createLogger(folder.path("grow.log"), LOG_OPT_NONE, 4);
    ASSERT_EQ(call("getLoggerBufferLinesUsedById", id), 0);
    const std::string longLine(300, 'x');
    const std::initializer_list<intptr_t> message = {slot(id), slot(LOG_LEVEL_INFO),
                                                     slot(longLine.c_str())};
    const FailedCall refused = callFailing(host, 0, "logById", message);
    ASSERT_TRUE(refused.failed);
    EXPECT_EQ(refused.result, LOG_SYS_ERROR);
    EXPECT_EQ(call("getLoggerBufferLinesUsedById", id), 0);
    EXPECT_EQ(call("logById", id, LOG_LEVEL_INFO, longLine), LOG_OK);
    EXPECT_EQ(call("getLoggerBufferLinesUsedById", id), 1);
}

// A restore makes every allocation it needs before it changes anything: whichever of them
// fails, the loggers are either all as they were, with one line in the engine's log saying why,
// or all as saved. (A file that cannot be opened, which an allocation of its own may cause,
// leaves that logger without a file, as the restore's rules have it.)
class RestoreAllocations : public PluginAllocations {
  protected:
    // The ids, names and settings a script reads, the active logger and the next id (which
    // the creation that shows it uses up).
    std::string observable() {
        std::string seen = "active " + std::to_string(call("getActiveLoggerId"));
        for (int32_t id = 1; id <= 4; ++id) {
            seen += "\n" + std::to_string(id) + " " + host.call("getLoggerNameById", id).asText() +
                    " status " + std::to_string(call("getLoggerStatusById", id)) + " buffer " +
                    std::to_string(call("getLoggerBufferSizeById", id)) + " level " +
                    std::to_string(call("getLoggerBaseLevelById", id)) + " prefix " +
                    host.call("getLoggerPrefixById", id).asText();
        }
        return seen + "\nnext " + std::to_string(call("createLogger", folder.path("next.log"), 0));
    }
    // RESTOREGAME with `bytes`, allocation `which` failing (-1: none); whether that allocation
    // was made (and so failed).
    bool restore(const std::vector<unsigned char>& bytes, int64_t which = -1) {
        host.engine.saveFiles[kHandle] = {bytes, 0};
        auto onEvent =
            reinterpret_cast<intptr_t (*)(int, intptr_t)>(host.library.symbol("AGS_EngineOnEvent"));
        failingAllocation = which;
        onEvent(plugin_host::kEventRestoreGame, kHandle);
        const bool failed = which >= 0 && failingAllocation.load() < 0;
        failingAllocation = -1;
        return failed;
    }

    static constexpr int32_t kHandle = 7;
};

TEST_F(RestoreAllocations, EveryAllocationOfARestoreMayFailAndNothingIsHalfDone) {
    host.engine.keepEngineLog = false;
    host.engine.recordFileCalls = false;
    const int32_t a = createLogger(folder.path("a.log"), LOG_OPT_NONE, 4);
    const int32_t b = createLogger(folder.path("b.log"), LOG_OPT_LEVEL, 6);
    ASSERT_EQ(call("setActiveLoggerById", b), LOG_OK);
    ASSERT_TRUE(host.saveGame(1));
    // Then a kept logger's settings change, one saved logger goes and another comes.
    ASSERT_EQ(call("setLoggerBufferSizeById", a, 9), LOG_OK);
    ASSERT_EQ(call("setLoggerPrefixById", a, std::string(200, 'p')), LOG_OK);
    ASSERT_EQ(call("setLoggerBaseLevelById", a, 2), LOG_OK);
    ASSERT_EQ(call("deleteLoggerById", b), LOG_OK);
    createLogger(folder.path("c.log"), LOG_OPT_NONE, 4);
    ASSERT_TRUE(host.saveGame(2));
    const std::vector<unsigned char> saved = *host.savedGames.at(1).pluginData;
    const std::vector<unsigned char> later = *host.savedGames.at(2).pluginData;

    restore(saved);
    const std::string asSaved = observable();
    restore(later);
    const std::string asLater = observable();
    ASSERT_NE(asSaved, asLater);

    bool madeUnhurt = false;
    for (int64_t which = 0; which < 500 && !madeUnhurt; ++which) {
        SCOPED_TRACE(which);
        restore(later);
        const uint64_t linesBefore = host.engine.engineLogLines;
        madeUnhurt = !restore(saved, which);
        const bool refused = host.engine.engineLogLines > linesBefore;
        EXPECT_LE(host.engine.engineLogLines, linesBefore + 1) << "one line at most";
        EXPECT_EQ(observable(), refused ? asLater : asSaved);
    }
    EXPECT_TRUE(madeUnhurt);
}

}  // namespace
}  // namespace quillet
