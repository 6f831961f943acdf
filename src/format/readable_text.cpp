#include "format/readable_text.h"

#include <cstdlib>
#include <utility>

namespace quillet::format {
namespace detail {

KnownPages knownPages{};

}  // namespace detail

namespace {

using detail::kHighestText;
using detail::KnownPage;
using detail::knownPages;

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

enum class LowTexts : unsigned char { Unknown, Possible, Impossible };
LowTexts lowTexts = LowTexts::Unknown;

bool isLow(const void* address) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)) < k4GiB;
}

// Found out once rather than assumed: an engine built without PIE keeps its heap below 4 GiB,
// and so do 64-bit Windows processes under Wine; valgrind maps everything there, this library
// included. A host whose heap, stack and libraries all lie above has no text below.
bool textsMayLieLow() {
    if (sizeof(std::uintptr_t) < 8) return true;
    if (lowTexts == LowTexts::Unknown) {
        void* block = std::malloc(64);
        const char onTheStack = 0;
        const bool low = isLow(block) || isLow(&onTheStack) || isLow(&knownPages);
        std::free(block);
        lowTexts = low ? LowTexts::Possible : LowTexts::Impossible;
    }
    return lowTexts == LowTexts::Possible;
}

bool pageReadable(std::uintptr_t page, unsigned shift) {
    const std::uint32_t now = ++knownPages.lookups;
    KnownPage* const set = detail::knownSet(page, shift);
    for (int entry = 0; entry < 2; ++entry) {
        if (set[entry].page == page && now - set[entry].askedAt < kTrustedLookups) {
            if (entry == 1) std::swap(set[0], set[1]);
            return true;
        }
    }
    if (!systemSaysReadable(page)) {
        for (int entry = 0; entry < 2; ++entry) {
            if (set[entry].page == page) set[entry].page = 0;
        }
        return false;
    }
    if (set[0].page != page) set[1] = set[0];
    set[0] = {page, now};
    return true;
}

}  // namespace

namespace detail {

std::size_t measureTextFurther(std::uintptr_t address, std::size_t limit, std::size_t measured) {
    const unsigned shift = platform::pageShift();
    const std::uintptr_t bytes = std::uintptr_t{1} << shift;
    std::uintptr_t page = (address + measured) & ~(bytes - 1);
    if (measured == 0) {
        if (static_cast<std::uint64_t>(address) < k4GiB && !textsMayLieLow()) return kNotReadable;
        if (!pageReadable(page, shift)) return kNotReadable;
    } else if (page > kHighestText || !pageReadable(page, shift)) {
        return measured;
    }
    // Page by page, each asked about before it is read.
    const char* const text = reinterpret_cast<const char*>(address);
    std::size_t length = measured;
    for (;;) {
        const auto restOfPage = static_cast<std::size_t>(page + bytes - address) - length;
        const std::size_t wanted = limit - length < restOfPage ? limit - length : restOfPage;
        const std::size_t found = strnlen(text + length, wanted);
        length += found;
        if (found < wanted || length == limit) return length;
        page += bytes;
        if (page > kHighestText || !pageReadable(page, shift)) return length;
    }
}

}  // namespace detail
}  // namespace quillet::format
