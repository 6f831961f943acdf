// What %s prints for every value a script can hand it, through the loaded plugin as the engine
// calls it: a text up to its NUL or up to memory that cannot be read, "(undefined)" for a value
// that points at nothing readable, never a crash. Built into the ordinary host test and into the
// non-PIE one, whose heap lies below 4 GiB, where every int and float a script passes lies too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugin_fixture.h"

#ifdef _WIN32
#include "support/windows_memory.h"
#else
#include <sys/mman.h>

#include <fstream>
#include <sstream>
#endif

namespace quillet::host_test {
namespace {

// The largest page of any system the plugin is built for (some ARM kernels use 64 KiB; 4 KiB on
// x86): a whole number of the system's pages everywhere, so that each block of this size can
// be given its own access.
constexpr std::size_t kPage = 64 * 1024;
constexpr int32_t kOk = 0;

#ifdef _WIN32
using test_support::kMemCommit;
using test_support::kMemRelease;
using test_support::kMemReserve;
using test_support::kPageNoAccess;
using test_support::kPageReadWrite;
#endif

// Three pages side by side, two readable and the last not (PROT_NONE, PAGE_NOACCESS).
class Pages {
  public:
    Pages() {
#ifdef _WIN32
        void* all = VirtualAlloc(nullptr, 3 * kPage, kMemReserve | kMemCommit, kPageReadWrite);
#else
        void* all =
            mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (all == MAP_FAILED) all = nullptr;
#endif
        base_ = static_cast<char*>(all);
        if (base_) forbid(base_ + 2 * kPage);
    }
    ~Pages() {
#ifdef _WIN32
        if (base_) VirtualFree(base_, 0, kMemRelease);
#else
        if (base_) munmap(base_, 3 * kPage);
#endif
    }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    // Takes away all access to the page at `page`.
    static bool forbid(char* page) {
#ifdef _WIN32
        unsigned long previous = 0;
        return VirtualProtect(page, kPage, kPageNoAccess, &previous) != 0;
#else
        return mprotect(page, kPage, PROT_NONE) == 0;
#endif
    }

    bool ready() const {
        return base_ != nullptr;
    }
    char* first() const {
        return base_;
    }
    char* second() const {
        return base_ + kPage;
    }
    // The last `n` readable bytes before the page that cannot be read.
    char* lastBytes(std::size_t n) const {
        return base_ + 2 * kPage - n;
    }
    uintptr_t noAccess() const {
        return reinterpret_cast<uintptr_t>(base_ + 2 * kPage);
    }

  private:
    char* base_ = nullptr;
};

// Where a page was mapped and has just been given back to the system. Made right before it
// is used: any mapping made later may take its place.
uintptr_t unmappedPage() {
#ifdef _WIN32
    void* page = VirtualAlloc(nullptr, kPage, kMemReserve | kMemCommit, kPageReadWrite);
    VirtualFree(page, 0, kMemRelease);
#else
    void* page = mmap(nullptr, kPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    munmap(page, kPage);
#endif
    return reinterpret_cast<uintptr_t>(page);
}

// Whether the system lets this process read the byte at `address`, asked apart from the
// plugin: in /proc/self/maps on Linux, of VirtualQuery on Windows.
bool systemLetsRead(uintptr_t address) {
#ifdef _WIN32
    test_support::MemoryRegion region{};
    return VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) != 0 &&
           test_support::isReadable(region);
#else
    std::ifstream maps("/proc/self/maps");
    std::string line;
    for (int lines = 0; lines < 100000 && std::getline(maps, line); ++lines) {
        std::istringstream fields(line);
        uint64_t start = 0;
        uint64_t end = 0;
        char dash = 0;
        std::string access;
        fields >> std::hex >> start >> dash >> end >> access;
        if (address >= start && address < end) return !access.empty() && access[0] == 'r';
    }
    return false;
#endif
}

// On a 64-bit host whose heap lies at 4 GiB or above (with PIE, under the sanitizers), no
// value below 4 GiB is taken for a text; a low heap (without PIE, under valgrind or Wine) may
// hold texts there, so the plugin asks the system about such values, as on 32-bit hosts.
bool hostMayHoldLowTexts() {
    if (!kWidePointers) return true;
    void* block = std::malloc(64);
    const bool low = reinterpret_cast<uintptr_t>(block) >> 16 >> 16 == 0;
    std::free(block);
    return low;
}

intptr_t floatSlot(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<intptr_t>(static_cast<int32_t>(bits));
}

class TextValues : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(pages.ready());
        create("t.log");
    }
    void log(const char* format, intptr_t value) {
        ASSERT_EQ(call("log", {1, slot(format), value}).asInt(), kOk) << format;
    }
    // The lines logged so far, the start marker and the stop marker left out.
    std::vector<std::string> logged() {
        EXPECT_EQ(call("deleteLoggerAll").asInt(), kOk);
        std::vector<std::string> lines = test_support::lines(dir.path("t.log"));
        if (lines.size() < 2) return {};
        return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
    }

    Pages pages;
};

// Each a value a script passes where a text was meant: a float's bit pattern (sign-extended
// like an int) or an int from 65536 up.
std::vector<intptr_t> numbersForTexts() {
    std::vector<intptr_t> values;
    for (float f : {1.0f, 1.5f, 100.0f, 0.1f, 3.4e38f, 1e-30f, -1.0f, -0.0f, -2.5e9f}) {
        values.push_back(floatSlot(f));
    }
    const uint32_t kHighest = 0x7fffffff;
    for (uint32_t value :
         {65536u, 100000u, 1u << 20, 0x400000u, 0x600000u, 0x8048000u, 1000000000u, kHighest}) {
        values.push_back(static_cast<intptr_t>(value));
    }
    for (uint32_t power = 1u << 16; power != 0 && power <= kHighest; power <<= 1) {
        values.push_back(static_cast<intptr_t>(power));
    }
    // Where the host's own data and heap lie below 2 GiB (without PIE, on 32-bit hosts), an
    // int can point at them: such values are read as texts.
    static const char hostData[] = "host data";
    static std::string hostHeap(100, 'h');
    for (const void* address :
         {static_cast<const void*>(hostData), static_cast<const void*>(hostHeap.data())}) {
        const auto value = reinterpret_cast<uintptr_t>(address);
        if (value <= kHighest) values.push_back(static_cast<intptr_t>(value));
    }
    // And a sweep over the whole range, page-aligned and not.
    const uint32_t steps = 2048;
    const uint32_t stride = (kHighest - 65536u) / steps;
    for (uint32_t i = 0; i <= steps; ++i) {
        values.push_back(static_cast<intptr_t>(65536u + i * stride + (i % 7) * 511));
    }
    return values;
}

TEST_F(TextValues, NumbersPassedForTextsPrintUndefinedUnlessTheyPointAtReadableMemory) {
    // With no precision to read by, a value the plugin takes for a text prints nothing, one it
    // does not "(undefined)", whatever memory it points at.
    const bool lowTexts = hostMayHoldLowTexts();
    const std::vector<intptr_t> values = numbersForTexts();
    std::vector<std::string> expected;
    expected.reserve(2 * values.size());
    for (intptr_t value : values) {
        const auto address = static_cast<uintptr_t>(value);
        // Negative ints arrive sign-extended, into the system's part of the address space.
        const bool systemsPart = kWidePointers ? address >> 63 != 0 : address > UINTPTR_MAX - 65536;
        const bool readAsText =
            !systemsPart && (lowTexts || address >> 16 >> 16 != 0) && systemLetsRead(address);
        log("[%.0s]", value);
        expected.push_back(readAsText ? "[]" : "[(undefined)]");
        if (!readAsText) {
            log("%s", value);
            expected.push_back("(undefined)");
        }
    }
    EXPECT_EQ(logged(), expected);
}

TEST_F(TextValues, AddressesOfPagesThatCannotBeReadPrintUndefined) {
    std::vector<uintptr_t> addresses = {pages.noAccess(), pages.noAccess() + 1000};
    if (kWidePointers) {
        // At 128 TiB, where no process maps anything unless it asks for such addresses: never
        // mapped, yet not ruled out.
        addresses.push_back(static_cast<uintptr_t>(uint64_t{1} << 47));
    }
    std::vector<std::string> expected;
    for (uintptr_t address : addresses) {
        log("%s", static_cast<intptr_t>(address));
        log("[%-13s]", static_cast<intptr_t>(address));
        log("[%.2s]", static_cast<intptr_t>(address));
        expected.insert(expected.end(), {"(undefined)", "[(undefined)  ]", "[(undefined)]"});
    }
    const uintptr_t unmapped = unmappedPage();
    ASSERT_FALSE(systemLetsRead(unmapped));
    log("%s", static_cast<intptr_t>(unmapped));
    expected.push_back("(undefined)");
    EXPECT_EQ(logged(), expected);
}

TEST_F(TextValues, ATextEndsWhereReadableMemoryEnds) {
    // Its NUL the last byte before the page that cannot be read.
    char* const terminated = pages.lastBytes(40);
    std::memset(terminated, 'x', 39);
    terminated[39] = '\0';
    log("%s", slot(terminated));
    log("[%-45s]", slot(terminated));
    // Then no NUL at all before that page: the text is what can be read.
    std::memset(terminated, 'y', 40);
    char* const unterminated = pages.lastBytes(20);
    log("%s", slot(unterminated));
    log("[%30s]", slot(unterminated));
    log("[%.25s]", slot(unterminated));
    log("[%.2s]", slot(unterminated));
    const std::string x(39, 'x');
    const std::string y(20, 'y');
    EXPECT_EQ(logged(), (std::vector<std::string>{x, "[" + x + "      ]", y,
                                                  "[" + std::string(10, ' ') + y + "]",
                                                  "[" + y + "]", "[yy]"}));
}

TEST_F(TextValues, RealTextsPrintWhereverTheyLie) {
    // In the host's heap (below 4 GiB without PIE), in its own data, and across two pages.
    const std::string inTheHeap(300, 'h');
    static const char inTheData[] = "from the host's data";
    char* const across = pages.second() - 10;
    std::memset(across, 'z', 60);
    across[60] = '\0';
    log("%s", slot(inTheHeap.c_str()));
    log("%s", slot(inTheData));
    log("%s", slot(across));
    log("%-70s|", slot(across));
    const std::string z(60, 'z');
    EXPECT_EQ(logged(), (std::vector<std::string>{inTheHeap, inTheData, z, z + "          |"}));
}

TEST_F(TextValues, APageThatBecameUnreadableIsAskedAboutAgainAfterAWhile) {
    // The plugin trusts a page it found readable for 1024 page lookups, then asks again: a
    // page freed since it was read is no longer read after that.
    char* const text = pages.first() + 100;
    std::strcpy(text, "was here");
    log("%s", slot(text));
    ASSERT_TRUE(Pages::forbid(pages.first()));
    ASSERT_FALSE(systemLetsRead(reinterpret_cast<uintptr_t>(text)));
    for (int i = 0; i < 1100; ++i) log("%s", slot("elsewhere"));
    log("%s", slot(text));
    const std::vector<std::string> lines = logged();
    ASSERT_EQ(lines.size(), 1102u);
    EXPECT_EQ(lines.front(), "was here");
    EXPECT_EQ(lines.back(), "(undefined)");
}

TEST_F(TextValues, AMissingArgumentIsReadByTheSameRule) {
#if defined(__SANITIZE_ADDRESS__)
    // A register the sanitizer left behind may point into its shadow memory, which the
    // system lets us read but the sanitizer does not.
    GTEST_SKIP() << "under AddressSanitizer";
#elif !defined(_WIN32)
    // What a missing argument reads is undefined, and valgrind says so.
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, "vgpreload")) GTEST_SKIP() << "under valgrind";
#endif
    // The engine passes no count: %s takes whatever the next slot holds, and prints
    // "(undefined)" or whatever readable bytes it points at. Never a crash.
    ASSERT_EQ(call("log", {1, slot("score %d %s"), 5}).asInt(), kOk);
    ASSERT_EQ(call("log", {1, slot("%s %s %s %s %s %s %s")}).asInt(), kOk);
    const std::vector<std::string> lines = logged();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("score 5 ", 0), 0u) << lines.front();
}

}  // namespace
}  // namespace quillet::host_test
