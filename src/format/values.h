// Formatting one value of a script's message into the area: texts, integers, pointers and
// floats, with the fast paths for a bare %d and %s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/directive.h"
#include "format/output.h"

namespace quillet::format {

// Strings passed as a pointer below this are ints that a script passed where a string was
// meant; no string lives in the first 64 KiB of an address space.
constexpr std::uintptr_t kLowestStringAddress = 65536;
// Nor above this: a negative int arrives sign-extended, and no string lives in the system's
// upper half of a 64-bit address space, nor in the last 64 KiB of a 32-bit one.
constexpr std::uintptr_t kHighestStringAddress =
    sizeof(std::uintptr_t) == 8 ? UINTPTR_MAX >> 1 : UINTPTR_MAX - 65536;

constexpr bool isNumberNotString(std::uintptr_t address) {
    return address < kLowestStringAddress || address > kHighestStringAddress;
}

inline std::uint32_t low32(std::intptr_t slot) {
    return static_cast<std::uint32_t>(static_cast<std::uintptr_t>(slot));
}

inline std::size_t padFor(const Directive& directive, std::size_t bodyLength) {
    return directive.width > bodyLength ? directive.width - bodyLength : 0;
}

// The base is a template argument so that the division becomes a multiplication or a shift;
// a run-time divisor costs more than all the rest of a short message.
template <unsigned Base, typename Unsigned>
std::size_t writeDigitsIn(char* end, Unsigned value, const char* digits) {
    char* p = end;
    do {
        *--p = digits[value % Base];
        value /= Base;
    } while (value != 0);
    return static_cast<std::size_t>(end - p);
}

// Text conversions pad with spaces only; the '0' flag means nothing for them.
void putText(Area& area, const Directive& directive, const char* text, std::size_t n);

// %d, %i, %u, %o, %x and %X of the slot's low 32 bits.
void putInteger(Area& area, const Directive& directive, char conversion, std::uint32_t bits);

// As glibc prints pointers: the full slot in hex after "0x", flags applied as to a number;
// null as "(nil)", always whole.
void putPointer(Area& area, const Directive& directive, std::intptr_t slot);

// Markers for pointers that must not be read are printed whole, whatever the precision: a cut
// "(nu" would look like part of a string.
void putString(Area& area, const Directive& directive, std::intptr_t slot);

// The float conversions of the slot's low 32 bits, read as a float (format_float.cpp).
void putFloat(Area& area, const Directive& directive, char conversion, std::uint32_t bits);

// A bare %d: sign and digits, with nothing to lay out around them.
inline void putPlainDecimal(Area& area, std::uint32_t bits) {
    char buffer[16];
    char* const end = buffer + sizeof buffer;
    const bool negative = static_cast<std::int32_t>(bits) < 0;
    std::size_t count = writeDigitsIn<10>(end, negative ? 0u - bits : bits, "0123456789");
    if (negative) *(end - ++count) = '-';
    area.put(end - count, count);
}

// A bare %s: the text as far as it fits, unless the pointer gets one of putString's markers.
inline void putPlainString(Area& area, std::intptr_t slot) {
    if (isNumberNotString(static_cast<std::uintptr_t>(slot))) {
        putString(area, Directive{}, slot);
        return;
    }
    const char* text = reinterpret_cast<const char*>(slot);
    area.put(text, strnlen(text, area.room()));
}

}  // namespace quillet::format
