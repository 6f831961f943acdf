// Formatting one value of a script's message: texts, integers, pointers and floats, with the
// fast paths for a bare %d and %s.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/conversions.h"
#include "format/directive.h"
#include "format/output.h"
#include "format/readable_text.h"

namespace quillet::format {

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
void putText(Output& out, const Directive& directive, const char* text, std::size_t n);

// An integer conversion (%d, %x...) of the slot's low 32 bits.
void putInteger(Output& out, const Directive& directive, const Conversion& conversion,
                std::uint32_t bits);

// As glibc prints pointers: the full slot in hex after "0x", flags applied as to a number;
// null as "(nil)", always whole.
void putPointer(Output& out, const Directive& directive, std::intptr_t slot);

// The text the slot points to, as far as it can be read (readable_text.h). A null slot prints
// "(null)", one that points at nothing readable "(undefined)": these markers are printed
// whole, whatever the precision, as a cut "(nu" would look like part of a text.
void putString(Output& out, const Directive& directive, std::intptr_t slot);

// A float conversion (%f, %e...) of the slot's low 32 bits, read as a float (floats.cpp).
void putFloat(Output& out, const Directive& directive, const Conversion& conversion,
              std::uint32_t bits);

// A bare %d: sign and digits, with nothing to lay out around them.
inline void putPlainDecimal(Output& out, std::uint32_t bits) {
    char buffer[16];
    char* const end = buffer + sizeof buffer;
    const bool negative = static_cast<std::int32_t>(bits) < 0;
    std::size_t count = writeDigitsIn<10>(end, negative ? 0u - bits : bits, "0123456789");
    if (negative) *(end - ++count) = '-';
    out.put(end - count, count);
}

// A bare %s: the text as far as it fits (and one byte more, for the output to see whether it
// cuts a character), or putString's marker.
inline void putPlainString(Output& out, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    const std::size_t length = measureText(address, out.room() + 1);
    if (length == kNotReadable) {
        putString(out, Directive{}, slot);
        return;
    }
    out.put(reinterpret_cast<const char*>(address), length);
}

}  // namespace quillet::format
