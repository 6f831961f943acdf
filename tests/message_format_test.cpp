/*
 * Checks the formatter that turns a script's format and its intptr_t slots into a bounded,
 * terminated text. Calls go through fmt or fmtIn, which collect the variadic slots and pass them
 * to formatChecked; that inspects guards, terminator and length before the text is compared.
 * Expected texts are either literals in tables of cases or the output of snprintf, the reference
 * where both should agree. The later tests cover page probing, cuts at the end of the area and
 * huge widths, where a timed loop uses formatRaw to leave the checks out.
 */
#include "format/message_format.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#ifdef __unix__
#include <sys/mman.h>
#include <unistd.h>
#endif
#include "engine_slots.h"

#ifdef __linux__
#include <cerrno>

#include "platform/memory.h"
#include "support/own_program.h"
#endif

namespace quillet {
namespace {

// An overrun of up to 32 bytes lands inside the vector, where it can be counted instead of
// corrupting the heap.
constexpr std::size_t kGuardBytes = 32;
// Not zero, so that a terminator written one byte past the area shows up as damage.
constexpr char kGuard = '\x5a';

// Formats into an area of `areaSize` bytes with guard bytes after it, and checks what every
// call owes its caller: the guards untouched, the text terminated, its length returned.
std::string formatChecked(std::size_t areaSize, const char* pattern, std::va_list slots) {
    // The area itself also starts out full of guard bytes, so a missing terminator is not hidden
    // by memory that happened to be zero.
    std::vector<char> area(areaSize + kGuardBytes, kGuard);
    const std::size_t length = format::formatScriptMessage(area.data(), areaSize, pattern, slots);
    std::size_t damaged = 0;
    // Adds one for each changed byte, so an overrun gives one failure with a count, not one
    // failure per byte.
    for (std::size_t i = areaSize; i < area.size(); ++i) damaged += area[i] != kGuard;
    EXPECT_EQ(damaged, 0u) << "guard bytes overwritten";
    // The longest legal length is areaSize - 1, which leaves room for the terminator. Leaving here
    // keeps a bad length from being used as an index below, possibly past the end of the vector.
    if (length >= areaSize) {
        ADD_FAILURE() << "length " << length << " does not fit an area of " << areaSize;
        return {};
    }
    EXPECT_EQ(area[length], '\0');
    // This catches a zero byte inside the text: the length would count on past it while strlen
    // stops there.
    EXPECT_EQ(length, std::strlen(area.data()));
    return std::string(area.data(), length);
}

// Extra arguments must be intptr_t, as the engine passes them.
std::string fmt(const char* pattern, ...) {
    std::va_list slots;
    va_start(slots, pattern);
    // With this size a text holds at most kMessageAreaSize - 1 bytes, which is where the tests of
    // cutting expect the end.
    std::string text = formatChecked(kMessageAreaSize, pattern, slots);
    va_end(slots);
    return text;
}

// Like fmt, but with a chosen area size, so a cut can be shown with a few characters: an area of 5
// holds four of them and the terminator.
std::string fmtIn(std::size_t areaSize, const char* pattern, ...) {
    std::va_list slots;
    va_start(slots, pattern);
    std::string text = formatChecked(areaSize, pattern, slots);
    va_end(slots);
    return text;
}

// Without the checks, for timing.
std::size_t formatRaw(char* area, std::size_t areaSize, const char* pattern, ...) {
    std::va_list slots;
    va_start(slots, pattern);
    const std::size_t length = format::formatScriptMessage(area, areaSize, pattern, slots);
    va_end(slots);
    return length;
}

using plugin_host::slot;

// The engine always passes its full set of slots; a case names the ones it uses.
using Slots = std::array<std::intptr_t, 7>;

// Slots that a row does not list are zero through aggregate initialization. A format that took one
// slot too many would therefore print a 0 or "(null)" and fail the comparison, rather than read an
// unpredictable value.
struct Case {
    const char* format;
    Slots slots;
    std::string expected;
};

// Passes all seven slots whatever the format uses, since variadic arguments that are not read do
// no harm. The array has to be spelled out by index because an ellipsis takes separate arguments.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Slots& s = c.slots;
        EXPECT_EQ(fmt(c.format, s[0], s[1], s[2], s[3], s[4], s[5], s[6]), c.expected)
            << "format \"" << c.format << "\"";
    }
}

// Gives the C library's text for one value. snprintf relies on the format to know the argument's
// type, so T must suit the conversion: int or unsigned for integers, double for floats, void* for
// %p.
template <typename T>
std::string libraryFormat(const char* format, T value) {
    // The widest cases ask for 400 columns, so no expected text is cut here.
    char text[4096];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The last three calls pass no slots at all, so plain text, an empty format and a null one must be
// handled without taking any.
TEST(MessageFormatTest, FillsConversionsFromSlotsInOrder) {
    EXPECT_EQ(fmt("%d and %d", slot(10), slot(20)), "10 and 20");
    EXPECT_EQ(fmt("score %d of %s", slot(7), slot("ten")), "score 7 of ten");
    EXPECT_EQ(fmt("plain text"), "plain text");
    EXPECT_EQ(fmt(""), "");
    EXPECT_EQ(fmt(nullptr), "");
}

// Text inserted by %s is not scanned again, so its percent signs come out unchanged. A %% takes no
// slot: in "%%d %d" the 1 goes to the second conversion, giving "%d 1".
TEST(MessageFormatTest, PercentSignsOnlyCountInTheFormat) {
    expectCases({
        {"[%s]", {slot("100% %d %s %n %")}, "[100% %d %s %n %]"},
        {"%d%%", {slot(50)}, "50%"},
        {"%%d %d", {slot(1)}, "%d 1"},
        {"%%%%", {}, "%%"},
    });
}

TEST(MessageFormatTest, IntegersMatchTheCLibrary) {
    struct IntCase {
        const char* format;
        std::int32_t value;
    };
    // The rows concentrate on flags that cancel or change each other. A precision switches off the
    // 0 flag, so "%08.3d" of 7 is five spaces and "007"; a minus also overrides 0. A precision of
    // 0 prints a zero value as nothing, but "%#.0o" still owes one digit.
    const IntCase cases[] = {
        {"%d", 0},      {"%d", -1},        {"%d", INT32_MIN}, {"%i", INT32_MAX}, {"%5d|", 42},
        {"%-5d|", 42},  {"%05d", -42},     {"%-05d|", 42},    {"%+d", 42},       {"% d", 42},
        {"%+ d", 42},   {"% 05d", 42},     {"%.3d", 7},       {"%.3d", -7},      {"%.0d", 0},
        {"%+.0d", 0},   {"%5.0d|", 0},     {"%8.3d", -7},     {"%08.3d", 7},     {"%-8.3d|", 7},
        {"%u", 42},     {"%u", 0},         {"%10u|", 42},     {"%+u", 5},        {"% u", 5},
        {"%o", 8},      {"%#o", 8},        {"%#o", 0},        {"%#.0o", 0},      {"%#.3o", 8},
        {"%#.1o", 8},   {"%#5o|", 8},      {"%x", 255},       {"%X", 255},       {"%#x", 255},
        {"%#X", 255},   {"%#x", 0},        {"%.0x", 0},       {"%#08x", 255},    {"%#-8x|", 255},
        {"%#.4x", 255}, {"%#10.4X|", 255}, {"% x", 5},        {"%c", 'A'},       {"%3c|", 'A'},
        {"%-3c|", 'A'},
    };
    for (const IntCase& c : cases) {
        // Skips the flags, width and precision to reach the conversion letter: in "%#08x" the
        // first character from the set is the x.
        const char conversion = c.format[std::strcspn(c.format, "diuoxXc")];
        const bool isUnsigned = std::strchr("uoxX", conversion) != nullptr;
        // The argument's type must match what snprintf reads, so -1 or 42 goes in as unsigned for
        // %u, %o and %x, and as int for %d, %i and %c.
        std::string expected = isUnsigned ? libraryFormat(c.format, static_cast<unsigned>(c.value))
                                          : libraryFormat(c.format, c.value);
#ifdef _WIN32
        // Where MinGW's C library strays from the C standard, the plugin keeps to it, as on
        // Linux: a space means nothing to %u, and # gives an octal zero its one digit.
        if (std::strcmp(c.format, "% u") == 0) expected = "5";
        if (std::strcmp(c.format, "%#.0o") == 0) expected = "0";
#endif
        EXPECT_EQ(fmt(c.format, slot(c.value)), expected) << "\"" << c.format << "\" " << c.value;
    }
}

TEST(MessageFormatTest, StringsMatchTheCLibrary) {
    struct StringCase {
        const char* format;
        const char* value;
    };
    // Precision cuts before width pads: "%6.2s|" of "abc" gives four spaces, then "ab|". A width
    // smaller than the text cuts nothing, and a precision beyond its end changes nothing.
    const StringCase cases[] = {
        {"%s", "abc"},     {"%10s|", "abc"}, {"%-10s|", "abc"}, {"%.2s", "abc"},
        {"%6.2s|", "abc"}, {"%.0s|", "abc"}, {"%.10s", "abc"},  {"%-.3s|", "abcdef"},
        {"%s|", ""},       {"%5s|", ""},     {"%2s", "abcdef"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(fmt(c.format, slot(c.value)), libraryFormat(c.format, c.value))
            << "\"" << c.format << "\" \"" << c.value << "\"";
    }
}

// A float slot holds bits, not a converted number: 1.5f is 0x3fc00000. The formatter has to read
// those 32 bits back as a float before it widens the value to the double that C's conversions work
// on.
TEST(MessageFormatTest, FloatsComeAsTheirBitPatternAndMatchTheCLibrary) {
    EXPECT_EQ(fmt("%.2f", slot(1.5f)), "1.50");

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The values include the largest float, the smallest normal one and 1e-45f, which is the
    // smallest subnormal, 2 to the power of -149. Its exact decimal form has 149 places, so
    // "%.300f" must end in 151 zeros. Infinity and NaN take no zero padding and ignore the
    // precision, so "%08f" of infinity is padded with spaces.
    struct FloatCase {
        const char* format;
        float value;
    };
    // Precisions above 160 take the path that appends zeros beyond what the C library is
    // asked for.
    const FloatCase cases[] = {
        {"%f", 1.5f},
        {"%.0f", 2.5f},
        {"%#.0f", 3.0f},
        {"%F", 1e10f},
        {"%f", -0.0f},
        {"%f", 3.4028235e38f},
        {"%.3f", 1.1754944e-38f},
        {"%10.3f|", -3.14159f},
        {"%-10.3f|", -3.14159f},
        {"%010.3f", -3.14159f},
        {"%+f", 2.0f},
        {"% f", 2.0f},
        {"%e", 123.456f},
        {"%.3E", -0.000123f},
        {"%+012.2e", 6.02e23f},
        {"%#.0e", 3.0f},
        {"%g", 0.0001f},
        {"%g", 1e20f},
        {"%G", 1e-10f},
        {"%#g", 2.0f},
        {"% 08.2g", 1e-5f},
        {"%g", 1e-45f},
        {"%a", 1.5f},
        {"%A", -0.1f},
        {"%.0a", 1.5f},
        {"%012a", 1.5f},
        {"%+012A", -1.5f},
        {"%-12a|", 1.5f},
        {"%f", inf},
        {"%e", -inf},
        {"%F", inf},
        {"%08f", inf},
        {"%+G", inf},
        {"%f", nan},
        {"%-8f|", nan},
        {"%A", -nan},
        {"%.300f", 1e-45f},
        {"%.200e", 1e-45f},
        {"%#.250g", 1.0f / 3.0f},
        {"%.250g", 1.0f / 3.0f},
        {"%#.170G", 1e-45f},
        {"%.170a", 1.5f},
        {"%.170A", -1e-45f},
        {"%400.200f|", 1.5f},
        {"%0400.200f", -1.5f},
        {"%-300.180e|", 1.5f},
        {"%0300.170a", 1.5f},
        {"%.200f", inf},
    };
    // Widening a float to double is exact, so the library prints the same value that the slot
    // carries.
    for (const FloatCase& c : cases) {
        EXPECT_EQ(fmt(c.format, slot(c.value)),
                  libraryFormat(c.format, static_cast<double>(c.value)))
            << "\"" << c.format << "\" " << c.value;
    }
}

TEST(MessageFormatTest, PointersMatchTheCLibrary) {
    struct PointerCase {
        const char* format;
        std::uintptr_t value;
    };
    // Precision counts digits without the 0x, so "%.8p" of 0x1234 has eight of them; "%020p"
    // counts the prefix, leaving eighteen. Null is treated as the word "(nil)": width pads it with
    // spaces and a precision does not shorten it.
    const PointerCase cases[] = {
        {"%p", 0x1234},    {"%p", UINTPTR_MAX}, {"%20p|", 0x1234}, {"%-20p|", 0x1234},
        {"%020p", 0x1234}, {"%.8p", 0x1234},    {"%+p", 0x1234},   {"% p", 0x1234},
        {"%p", 0},         {"%8p|", 0},         {"%-8p|", 0},      {"%.2p", 0},
    };
#ifdef _WIN32
    // The Windows C library prints a pointer as bare hex digits padded to its width, null
    // included. The plugin prints pointers as it does on Linux: these are glibc's layouts.
    const std::string allOnes = sizeof(void*) == 8 ? "0xffffffffffffffff" : "0xffffffff";
    const std::string linuxLayouts[] = {
        "0x1234",
        allOnes,
        "              0x1234|",
        "0x1234              |",
        "0x000000000000001234",
        "0x00001234",
        "+0x1234",
        " 0x1234",
        "(nil)",
        "   (nil)|",
        "(nil)   |",
        "(nil)",
    };
    // Layouts and cases are paired by index, so a new case needs its layout at the same position.
    // This check compares only the number of rows.
    static_assert(sizeof linuxLayouts / sizeof linuxLayouts[0] == sizeof cases / sizeof cases[0]);
#endif
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const PointerCase& c = cases[i];
#ifdef _WIN32
        const std::string expected = linuxLayouts[i];
#else
        const std::string expected = libraryFormat(c.format, reinterpret_cast<void*>(c.value));
#endif
        EXPECT_EQ(fmt(c.format, static_cast<std::intptr_t>(c.value)), expected)
            << "\"" << c.format << "\" " << c.value;
    }
    // Written as a literal, so the text for null is pinned without asking the C library.
    EXPECT_EQ(fmt("%p", slot(0)), "(nil)");
}

// Slots are taken from left to right: width, precision, value. A negative width means left
// alignment by its magnitude, so -5 gives "42   ". A negative precision counts as none given: with
// -1 a zero prints as "0", while with 0 it prints as nothing.
TEST(MessageFormatTest, StarsTakeTheirSlotsBeforeTheValue) {
    expectCases({
        {"%*d|", {slot(5), slot(42)}, "   42|"},
        {"%-*d|", {slot(5), slot(42)}, "42   |"},
        {"%*d|", {slot(-5), slot(42)}, "42   |"},
        {"%0*d", {slot(5), slot(-42)}, "-0042"},
        {"%.*d", {slot(3), slot(7)}, "007"},
        {"%.*d|", {slot(-1), slot(0)}, "0|"},
        {"%.*d|", {slot(0), slot(0)}, "|"},
        {"%*.*s|", {slot(6), slot(2), slot("abc")}, "    ab|"},
        {"%.*s|", {slot(-3), slot("abc")}, "abc|"},
        {"%*.*f", {slot(8), slot(2), slot(1.5f)}, "    1.50"},
        {"%*s|%d", {slot(3), slot("a"), slot(9)}, "  a|9"},
    });
}

// Length modifiers are accepted and change nothing, because every slot has the same size. "%hhd"
// of 300 stays 300, where C would reduce it to 44, and "%ls" reads an ordinary byte string.
TEST(MessageFormatTest, IntegersUseTheLow32BitsWhateverTheLengthModifier) {
    // With 64-bit slots this is 0x100000005, whose low half is 5. With 32-bit slots the cast
    // already drops the upper bit, so the expected text is the same.
    const auto highBitsSet = static_cast<std::intptr_t>((std::uint64_t{1} << 32) | 5u);
    expectCases({
        {"%lld", {slot(-1)}, "-1"},
        {"%lld %d", {slot(1), slot(2)}, "1 2"},
        {"%hhd %hd", {slot(300), slot(70000)}, "300 70000"},
        {"%ld %jd %zd %td %qd", {slot(1), slot(2), slot(3), slot(4), slot(5)}, "1 2 3 4 5"},
        {"%lu", {slot(-1)}, "4294967295"},
        {"%llx", {slot(-1)}, "ffffffff"},
        {"%d %lld", {highBitsSet, highBitsSet}, "5 5"},
        {"%Lf %lf", {slot(1.5f), slot(2.5f)}, "1.500000 2.500000"},
        {"%ls %lc", {slot("wide"), slot('w')}, "wide w"},
    });
}

// A negative int fills the upper half of a 64-bit slot with ones, and these must not be printed.
// For -255 the low half is 0xffffff01, so %X gives eight digits and not sixteen.
TEST(MessageFormatTest, NegativeIntsThroughUnsignedConversionsAre32Bit) {
    expectCases({
        {"%u", {slot(-1)}, "4294967295"},
        {"%u", {slot(INT32_MIN)}, "2147483648"},
        {"%x", {slot(-1)}, "ffffffff"},
        {"%X", {slot(-255)}, "FFFFFF01"},
        {"%#x", {slot(-1)}, "0xffffffff"},
        {"%o", {slot(-1)}, "37777777777"},
    });
}

// 0x141 has the low byte 0x41, which is 'A'; 256 has the low byte 0. A zero byte would end the
// text early, so nothing is written for it, yet the slot is used up and the width still counts:
// "[%3c]" gives three spaces.
TEST(MessageFormatTest, CharIsTheLowByteAndZeroPrintsNothing) {
    expectCases({
        {"%c%c", {slot('o'), slot('k')}, "ok"},
        {"%c", {slot(0x141)}, "A"},
        {"[%c]", {slot(0)}, "[]"},
        {"[%3c]", {slot(0)}, "[   ]"},
        {"[%c]%d", {slot(256), slot(1)}, "[]1"},
    });
}

// A sequence must be known to be valid before its stars take slots: in "%*n%d" the star is copied
// as text and the 6 goes to %d. In particular %n writes nothing through a slot. "%5%" is the
// exception to copying: it prints a bare percent sign, also without a slot.
TEST(MessageFormatTest, WhatCannotBeFormattedIsCopiedAndTakesNoSlot) {
    expectCases({
        {"a%nb%d", {slot(3)}, "a%nb3"},
        {"%-5n%d", {slot(4)}, "%-5n4"},
        {"%*n%d", {slot(6)}, "%*n6"},
        {"%lln%hhn", {}, "%lln%hhn"},
        {"%k%d", {slot(3)}, "%k3"},
        {"%5.2w|%s", {slot("x")}, "%5.2w|x"},
        {"%m %C %S", {}, "%m %C %S"},
        {"100%", {}, "100%"},
        {"%", {}, "%"},
        {"50%-5", {}, "50%-5"},
        {"%.*", {}, "%.*"},
        {"%5%|%d", {slot(1)}, "%|1"},
    });
}

// Both substitute texts are padded by a width but not cut by a precision: "%8s" gives two spaces
// before "(null)", and "%.3s" of -65536 still gives all of "(undefined)". Only zero counts as
// null. The values 65535 and -65536 probe small numbers at both ends of the address space.
TEST(MessageFormatTest, StringSlotsThatAreNoPointersAreNeverRead) {
    expectCases({
        {"%s", {slot(0)}, "(null)"},
        {"%8s|", {slot(0)}, "  (null)|"},
        {"%.2s", {slot(0)}, "(null)"},
        {"%s", {slot(5)}, "(undefined)"},
        {"%s", {slot(65535)}, "(undefined)"},
        {"%-12s|", {slot(1)}, "(undefined) |"},
        // Negative ints arrive sign-extended, at the very top of the address space: -4 is
        // LOG_NOT_FOUND, a failed call's result passed on.
        {"%s", {slot(-4)}, "(undefined)"},
        {"%s", {slot(-1)}, "(undefined)"},
        {"%.3s|", {slot(-65536)}, "(undefined)|"},
    });
}

#ifdef __unix__
// mprotect takes only page-aligned addresses, so the tests below lay out their mappings in
// multiples of this.
const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

// `count` pages that can be read and written, or nullptr.
char* mapPages(std::size_t count) {
    void* mapping =
        mmap(nullptr, count * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, so it is translated for the
    // callers' null checks.
    return mapping == MAP_FAILED ? nullptr : static_cast<char*>(mapping);
}

TEST(MessageFormatTest, PrecisionBoundsHowFarAStringIsRead) {
    // Unterminated text ending right before an inaccessible page: reading one byte too far
    // faults.
    const std::size_t page = kPage;
    char* const pages = mapPages(2);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    // The three letters fill the last three bytes of the first page; with 4096-byte pages these
    // are offsets 4093 to 4095.
    char* const text = pages + page - 3;
    std::memcpy(text, "abc", 3);

    // No terminator exists to be found, so the length has to be measured under the precision's
    // limit. An unbounded strlen would fault even though just three bytes are printed.
    EXPECT_EQ(fmt("%.3s|", slot(text)), "abc|");
    EXPECT_EQ(fmt("%.2s|", slot(text)), "ab|");
    EXPECT_EQ(fmt("%-6.3s|", slot(text)), "abc   |");
    munmap(pages, 2 * page);
}

// The plugin keeps the page size it asked the system for, to mask addresses on the message
// path: 4 KiB on x86, and on ARM whatever the kernel was built with.
TEST(PageProbeTest, ThePluginWorksInTheSystemsPageSize) {
    // A wrong size would round an address to the wrong page: 0x12345 belongs to the page at
    // 0x12000 with 4 KiB pages, but to the one at 0x10000 with 16 KiB pages.
    EXPECT_EQ(platform::pageBytes(), kPage);
}
#endif

#ifdef __linux__
// The formatter asks the first of the two questions that the system answers rightly, so each
// must be right on its own: a read-write and a read-only page, a page without access, a hole
// where a page was, and the kernel's last page.
TEST(PageProbeTest, EachQuestionTellsReadablePagesFromTheRest) {
    const std::size_t page = kPage;
    char* const pages = mapPages(4);
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(mprotect(pages + page, page, PROT_READ), 0);
    ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_NONE), 0);
    ASSERT_EQ(munmap(pages + 3 * page, page), 0);
    auto at = [&](std::size_t index) {
        return reinterpret_cast<std::uintptr_t>(pages + index * page);
    };

    using platform::PageAnswer;
    // Clears the offset within the page from the highest address; with 64-bit addresses and 4 KiB
    // pages this is 0xfffffffffffff000.
    const std::uintptr_t kernelPage = UINTPTR_MAX & ~std::uintptr_t{kPage - 1};
    for (auto ask : {platform::askByCopy, platform::askBySignalMask}) {
        const bool copy = ask == platform::askByCopy;
        SCOPED_TRACE(copy ? "process_vm_readv" : "rt_sigprocmask");
        // Cleared so that an ENOSYS seen below comes from this question and not from an earlier
        // call.
        errno = 0;
        // The order of the conditions matters: ask has to run before errno is read. Outside an
        // emulator an Unknown answer is not excused and fails the expectations below.
        if (copy && test_support::underEmulator() && ask(at(0)) == PageAnswer::Unknown &&
            errno == ENOSYS) {
            // qemu-user has no process_vm_readv: the plugin asks the other way, below.
            for (std::size_t index : {1, 2, 3}) EXPECT_EQ(ask(at(index)), PageAnswer::Unknown);
            continue;
        }
        EXPECT_EQ(ask(at(0)), PageAnswer::Readable);
        EXPECT_EQ(ask(at(1)), PageAnswer::Readable);
        EXPECT_EQ(ask(at(2)), PageAnswer::Unreadable);
        EXPECT_EQ(ask(at(3)), PageAnswer::Unreadable);
        EXPECT_EQ(ask(kernelPage), PageAnswer::Unreadable);
    }
    // The combined question has to give the same verdicts. The read-only page is used on purpose,
    // since being readable must not depend on being writable.
    EXPECT_TRUE(platform::systemSaysReadable(at(1)));
    EXPECT_FALSE(platform::systemSaysReadable(at(2)));
    // Three pages, because the fourth was given back above and its address may belong to another
    // mapping by now.
    munmap(pages, 3 * page);
}
#endif

TEST(MessageFormatTest, LongTextsAreCutToTheArea) {
    const std::string fits(kMessageAreaSize - 1, 'x');
    const std::string longer = fits + "yz";
    EXPECT_EQ(fmt(fits.c_str()), fits);
    EXPECT_EQ(fmt(longer.c_str()), fits);
    EXPECT_EQ(fmt("%s", slot(fits.c_str())), fits);
    EXPECT_EQ(fmt("%s", slot(longer.c_str())), fits);
    EXPECT_EQ(fmt("ab%s", slot(fits.c_str())), "ab" + fits.substr(2));
    // The 1 stands at column 3000, beyond the cut, so what remains is "ab" and padding: 2 +
    // (kMessageAreaSize - 3) bytes fill the area up to its terminator.
    EXPECT_EQ(fmt("ab%3000d", slot(1)), "ab" + std::string(kMessageAreaSize - 3, ' '));

    // The cut is the same wherever it falls: within digits, in the text after a conversion, in a
    // float's decimals or after a 0x prefix.
    EXPECT_EQ(fmtIn(5, "%d", slot(123456)), "1234");
    EXPECT_EQ(fmtIn(8, "%s tail", slot("abcd")), "abcd ta");
    EXPECT_EQ(fmtIn(6, "%.3f", slot(-1.5f)), "-1.50");
    EXPECT_EQ(fmtIn(4, "%#x", slot(255)), "0xf");
    // Nothing is tied to the message area's size.
    EXPECT_EQ(fmtIn(4096, "%3000d", slot(1)), std::string(2999, ' ') + "1");
}

// Each character as it ends a text that the area cuts after `kept` of its bytes.
TEST(MessageFormatTest, TheCutFallsBeforeAUtf8CharacterItWouldSplit) {
    const std::size_t n = kMessageAreaSize - 1;
    // One character each of two, three and four bytes.
    const std::string characters[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
    for (const std::string& character : characters) {
        // For the three-byte character with kept at 2, n - 2 letters come first and two of its
        // bytes would fit. Those two must go as well, so the text ends at n - 2 bytes. With kept
        // at 3 it fits whole and stays.
        for (std::size_t kept = 0; kept <= character.size(); ++kept) {
            const std::string before(n - kept, 'a');
            const std::string text = before + character + "tail";
            const std::string expected = kept == character.size() ? before + character : before;
            const std::string what = "a character of " + std::to_string(character.size()) +
                                     " bytes, " + std::to_string(kept) + " of them before the cut";
            EXPECT_EQ(fmt(text.c_str()), expected) << what << ", in the format";
            EXPECT_EQ(fmt("%s", slot(text.c_str())), expected) << what << ", through %s";
            // The width is far below the text's length, so no padding may fill the room that the
            // dropped bytes leave.
            EXPECT_EQ(fmt("%-3s", slot(text.c_str())), expected) << what << ", through %-3s";
            // The first letter comes from the format and the rest from the slot, which makes up
            // the same text; the cut must not depend on where the pieces came from.
            EXPECT_EQ(fmt("a%s", slot(text.c_str() + 1)), expected) << what << ", after text";
        }
    }
    // Three bytes fit, and the third would be the first half of a two-byte character. In the next
    // case one byte fits, so nothing is left.
    EXPECT_EQ(fmtIn(4, "ab\xc3\xa9"), "ab");
    EXPECT_EQ(fmtIn(2, "%s", slot("\xc3\xa9")), "");
}

TEST(MessageFormatTest, TextsThatAreNoUtf8AreCutAsBytes) {
    const std::size_t n = kMessageAreaSize - 1;
    // The fill lengths put the cut inside the last sequence. In the first row 4 + (n - 5) bytes
    // come before the final pair, so its first byte is the last one that fits, and it is kept.
    const std::string cases[] = {
        // An 8-bit code page: the é of "café" and the ° of "25°" are no UTF-8, so what looks
        // like a character at the cut is not one either.
        "caf\xe9" + std::string(n - 5, 'a') + "\xc3\xa9",
        "25\xb0" + std::string(n - 4, 'a') + "\xc3\xa9",
        // A lead byte that the next byte does not carry on.
        std::string(n - 1, 'a') + "\xe9xyz",
        // Second bytes that no character may have: an overlong form and a surrogate.
        std::string(n - 1, 'a') + "\xe0\x80\x80",
        std::string(n - 2, 'a') + "\xed\xa0\x80",
    };
    for (const std::string& text : cases) {
        // On failure, shows the three bytes on either side of the cut.
        EXPECT_EQ(fmt(text.c_str()), text.substr(0, n)) << text.substr(n - 3, 6);
        EXPECT_EQ(fmt("%s", slot(text.c_str())), text.substr(0, n)) << text.substr(n - 3, 6);
    }
}

// A precision of 1 does split the two-byte character, and "%4s" adds two spaces, not three.
// Keeping characters whole applies to the end of the area, not to what the format asks for.
TEST(MessageFormatTest, WidthsAndPrecisionsCountBytesAsInC) {
    const char* e = "\xc3\xa9";
    for (const char* format : {"%.1s|", "%4s|", "%-3s|", "%3.1s|"}) {
        EXPECT_EQ(fmt(format, slot(e)), libraryFormat(format, e)) << format;
    }
}

// All the room goes to the terminator, so the space for text is zero before the first character.
// Even a huge width must leave the length at 0.
TEST(MessageFormatTest, AnAreaOfOneByteHoldsTheEmptyText) {
    EXPECT_EQ(fmtIn(1, "text"), "");
    EXPECT_EQ(fmtIn(1, "%d %s %f", slot(5), slot("x"), slot(1.0f)), "");
    EXPECT_EQ(fmtIn(1, "%999999999d", slot(5)), "");
    EXPECT_EQ(fmtIn(1, nullptr), "");
}

TEST(MessageFormatTest, HugeWidthsAndPrecisionsCostNoMoreThanTheArea) {
    const std::size_t n = kMessageAreaSize - 1;
    // Numbers too long for an integer must stay huge and not wrap round. The magnitude of
    // INT32_MIN does not fit in an int32_t, yet it has to act as a wide left alignment. In
    // "%999999999.999999999e" the number alone has 1000000005 characters, more than the width, so
    // no spaces come before the 1.5.
    const std::vector<Case> cases = {
        {"%999999999d", {slot(5)}, std::string(n, ' ')},
        {"%-999999999d", {slot(5)}, "5" + std::string(n - 1, ' ')},
        {"%0999999999d", {slot(-5)}, "-" + std::string(n - 1, '0')},
        {"%.999999999d", {slot(5)}, std::string(n, '0')},
        {"%99999999999999999999999999999999d", {slot(5)}, std::string(n, ' ')},
        {"%.99999999999999999999999999999999x", {slot(5)}, std::string(n, '0')},
        {"%999999999s", {slot("abc")}, std::string(n, ' ')},
        {"%.999999999s|", {slot("abc")}, "abc|"},
        {"%999999999c", {slot('c')}, std::string(n, ' ')},
        {"%999999999p", {slot(0)}, std::string(n, ' ')},
        {"%.999999999f", {slot(1.5f)}, "1.5" + std::string(n - 3, '0')},
        {"%-999999999.999999999e", {slot(1.5f)}, "1.5" + std::string(n - 3, '0')},
        {"%999999999.3e", {slot(1.5f)}, std::string(n, ' ')},
        {"%999999999.999999999e", {slot(1.5f)}, "1.5" + std::string(n - 3, '0')},
        {"%0999999999f", {slot(-1.5f)}, "-" + std::string(n - 1, '0')},
        {"%*d", {slot(INT32_MIN), slot(5)}, "5" + std::string(n - 1, ' ')},
        {"%*d", {slot(INT32_MAX), slot(5)}, std::string(n, ' ')},
        {"%.*s|", {slot(INT32_MAX), slot("abc")}, "abc|"},
    };
    expectCases(cases);

    // Padding a billion characters before cutting would take seconds per call.
    const auto start = std::chrono::steady_clock::now();
    char area[kMessageAreaSize];
    // 200 rounds of 18 cases are 3600 calls, so the limit of two seconds allows a little over half
    // a millisecond per call.
    for (int round = 0; round < 200; ++round) {
        for (const Case& c : cases) {
            const Slots& s = c.slots;
            // Compares lengths only, as expectCases has already compared the texts. ASSERT ends
            // the test at the first mismatch, so one fault does not repeat in every round.
            ASSERT_EQ(
                formatRaw(area, sizeof area, c.format, s[0], s[1], s[2], s[3], s[4], s[5], s[6]),
                c.expected.size());
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The second row mixes strings, integers, a character, a float and a pointer. Were one of them
// read with the wrong size or from the wrong place, the conversions after it would go wrong too.
TEST(MessageFormatTest, TakesTheMostSlotsTheEngineCanPass) {
    expectCases({
        {"%d %d %d %d %d %d %d",
         {slot(1), slot(2), slot(3), slot(4), slot(5), slot(6), slot(7)},
         "1 2 3 4 5 6 7"},
        {"%s|%d|%x|%c|%.1f|%u|%p",
         {slot("a"), slot(-2), slot(255), slot('z'), slot(2.5f), slot(3),
          static_cast<std::intptr_t>(0x10)},
         "a|-2|ff|z|2.5|3|0x10"},
    });
}

}  // namespace
}  // namespace quillet
