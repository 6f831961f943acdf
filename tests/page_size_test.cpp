// The page logic at each page size a system we build for may have: 4 KiB (x86, most ARM
// kernels), 16 KiB (the Raspberry Pi 5's) and 64 KiB (some other aarch64 kernels). The plugin
// works in the page size it asked the system for once; each case here tells it one instead.
// The memory the cases use is laid out in blocks of 64 KiB, each readable or not as a whole, so
// that whatever the system's own pages are, they agree with every size told.
#include <gtest/gtest.h>

#ifdef __unix__

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "format/readable_text.h"
#include "logger/engine_storage.h"
#include "platform/memory.h"

namespace quillet {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

// Three blocks of kBlock, aligned to kBlock: the first two readable, the third not.
class Blocks {
  public:
    Blocks() {
        void* mapping =
            mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) return;
        mapping_ = static_cast<char*>(mapping);
        const auto address = reinterpret_cast<std::uintptr_t>(mapping_);
        base_ = mapping_ + ((kBlock - address % kBlock) % kBlock);
        if (mprotect(base_ + 2 * kBlock, kBlock, PROT_NONE) != 0) base_ = nullptr;
    }
    ~Blocks() {
        if (mapping_) munmap(mapping_, kMapped);
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    char* base() const { return base_; }

  private:
    static constexpr std::size_t kMapped = 4 * kBlock;  // room to align three
    char* mapping_ = nullptr;
    char* base_ = nullptr;
};

// The plugin told pages of 2 to the power of GetParam() bytes, with nothing known of any page;
// the system's own size back afterwards. Which question the plugin asks the system it chooses
// once, at its first, by asking about a page of its own in the system's page size (a larger
// page there could start where nothing is mapped): it has chosen before it is told.
class PageSize : public ::testing::TestWithParam<unsigned> {
  protected:
    void SetUp() override {
        saved_ = platform::pageShift();
        const auto here = reinterpret_cast<std::uintptr_t>(&saved_);
        ASSERT_TRUE(platform::systemSaysReadable(here & ~(platform::pageBytes() - 1)));
        platform::detail::systemPageShift.store(GetParam());
        format::detail::knownPages = {};
    }
    void TearDown() override {
        platform::detail::systemPageShift.store(saved_);
        format::detail::knownPages = {};
    }

    std::size_t page() const { return std::size_t{1} << GetParam(); }
    // How many pages the bytes from `first` to `last` (both counted) lie in.
    std::size_t pagesSpanned(std::size_t first, std::size_t last) const {
        return (last >> GetParam()) - (first >> GetParam()) + 1;
    }

  private:
    unsigned saved_ = 0;
};

TEST_P(PageSize, TheSystemIsAskedAboutEachPageATextLiesIn) {
    Blocks blocks;
    ASSERT_NE(blocks.base(), nullptr);
    struct Case {
        const char* what;
        std::size_t offset;  // in the first two blocks
        std::size_t length;  // of the text, whose NUL follows
    };
    const Case cases[] = {
        {"a short text", 100, 10},
        {"across 4 KiB", 4096 - 5, 10},
        {"across 16 KiB", 16384 - 5, 10},
        {"across the blocks", kBlock - 5, 10},
        {"its NUL the first byte of the next page", 16384 - 10, 10},
        {"a long text", 100, 40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char* const text = blocks.base() + c.offset;
        std::memset(text, 'x', c.length);
        text[c.length] = '\0';
        const std::uint32_t before = format::detail::knownPages.lookups;
        EXPECT_EQ(format::measureText(reinterpret_cast<std::uintptr_t>(text), 2 * kBlock),
                  c.length);
        EXPECT_EQ(format::detail::knownPages.lookups - before,
                  pagesSpanned(c.offset, c.offset + c.length));
        text[c.length] = 'x';
    }
}

TEST_P(PageSize, ATextEndsWhereTheUnreadableBlockBegins) {
    Blocks blocks;
    ASSERT_NE(blocks.base(), nullptr);
    // No NUL from here to the unreadable block: every page up to it is asked about, then it.
    const std::size_t offset = kBlock + 100;
    std::memset(blocks.base() + offset, 'x', 2 * kBlock - offset);
    const std::uint32_t before = format::detail::knownPages.lookups;
    EXPECT_EQ(
        format::measureText(reinterpret_cast<std::uintptr_t>(blocks.base() + offset), 2 * kBlock),
        2 * kBlock - offset);
    EXPECT_EQ(format::detail::knownPages.lookups - before, pagesSpanned(offset, 2 * kBlock));
    // A text on the unreadable block is none, at any of its pages.
    for (std::size_t at : {std::size_t{0}, page() - 1, kBlock - page()}) {
        const auto address = reinterpret_cast<std::uintptr_t>(blocks.base() + 2 * kBlock + at);
        EXPECT_EQ(format::measureText(address, 10), format::kNotReadable) << at;
    }
}

// Texts too large for the storage's classes get whole pages of their own.
TEST_P(PageSize, LargeEngineStorageIsWholePages) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "a 32-bit host's texts come from the heap";
    for (const std::size_t bytes : {std::size_t{4097}, std::size_t{16385}, kBlock + 1}) {
        std::size_t granted = 0;
        char* const block = acquireEngineStorage(bytes, granted);
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(granted, (bytes + page() - 1) / page() * page()) << bytes;
        std::memset(block, 'x', granted);
        releaseEngineStorage(block, granted);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageSize, ::testing::Values(12u, 14u, 16u),
                         [](const ::testing::TestParamInfo<unsigned>& size) {
                             return std::to_string((1u << size.param) / 1024) + "KiB";
                         });

}  // namespace
}  // namespace quillet

#endif
