// How much of a %s text can be read: the slot is whatever the script passed, and a read of
// memory that is not mapped, or mapped without read access, would end the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/memory.h"
#include "platform/no_code_at_load.h"

namespace quillet::format {

using platform::systemSaysReadable;

// What measureText answers for a value that points at nothing readable.
constexpr std::size_t kNotReadable = SIZE_MAX;

// How many page lookups a page found readable is trusted for before the system is asked about
// it again. Memory is unmapped without notice: a page freed after a text was read from it is
// trusted at most this long.
constexpr std::uint32_t kTrustedLookups = 1024;

namespace detail {

// Null, the first 64 KiB (which no system maps) and negative ints (which arrive sign-extended:
// on a 64-bit host into the upper half of the address space, which is the system's; on a
// 32-bit one into the last 64 KiB) are never texts.
constexpr std::uintptr_t kLowestText = 65536;
constexpr std::uintptr_t kHighestText =
    sizeof(std::uintptr_t) == 8 ? UINTPTR_MAX >> 1 : UINTPTR_MAX - 65536;

// The pages found readable, in sets of two by page number, the one used last first. A game's
// texts lie in few pages; a third page of a set pushes out the one used longer ago, which is
// asked about again when it comes back. Page 0 marks an empty entry: it lies below
// kLowestText, so it is never looked up.
constexpr std::size_t kKnownPageSets = 128;
struct KnownPage {
    std::uintptr_t page;
    std::uint32_t askedAt;
};
struct KnownPages {
    KnownPage pages[2 * kKnownPageSets];
    std::uint32_t lookups;
};
static_assert(kNoCodeAtLoadOrUnload<KnownPages>);
// Here rather than hidden in readable_text.cpp so that a text on a known page costs no call
// beyond strnlen.
extern KnownPages knownPages;

// The set of two entries `page` belongs to, in pages of 2 to the power of `shift` bytes.
inline KnownPage* knownSet(std::uintptr_t page, unsigned shift) {
    return &knownPages.pages[2 * ((page >> shift) % kKnownPageSets)];
}

// What measureText does when the page is not the first of its set, or the text goes on past
// its end.
std::size_t measureTextFurther(std::uintptr_t address, std::size_t limit, std::size_t measured);

}  // namespace detail

// The length of the text at `address`: up to its NUL, to `limit` bytes, or to the first byte
// that cannot be read, whichever comes first; kNotReadable when its first byte cannot be read,
// whatever the limit.
//
// Values that cannot be texts are ruled out at once (see detail::kLowestText), and so is
// anything below 4 GiB on a 64-bit host whose heap, stack and libraries all lie at 4 GiB or
// above, where every int and float a script can pass lies. The system is asked about every
// other page before it is read, and a readable one is remembered (see kTrustedLookups).
inline std::size_t measureText(std::uintptr_t address, std::size_t limit) {
    using namespace detail;
    if (address - kLowestText > kHighestText - kLowestText) return kNotReadable;
    // Pages are known only once measureTextFurther has asked the page size: before that, no
    // page matches, whatever the shift.
    const unsigned shift = platform::pageShiftAsked();
    const std::uintptr_t bytes = std::uintptr_t{1} << shift;
    const std::uintptr_t page = address & ~(bytes - 1);
    const KnownPage& known = *knownSet(page, shift);
    if (known.page != page || knownPages.lookups + 1 - known.askedAt >= kTrustedLookups) {
        return measureTextFurther(address, limit, 0);
    }
    ++knownPages.lookups;
    const auto restOfPage = static_cast<std::size_t>(page + bytes - address);
    const std::size_t wanted = limit < restOfPage ? limit : restOfPage;
    const std::size_t length = strnlen(reinterpret_cast<const char*>(address), wanted);
    if (length < wanted || length == limit) return length;
    return measureTextFurther(address, limit, length);
}

}  // namespace quillet::format
