#include "format/values.h"

namespace quillet::format {
namespace {

// Writes the digits backwards from `end`; returns how many.
template <typename Unsigned>
std::size_t writeDigits(char* end, Unsigned value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    switch (base) {
        case 8:
            return writeDigitsIn<8>(end, value, digits);
        case 16:
            return writeDigitsIn<16>(end, value, digits);
        default:
            return writeDigitsIn<10>(end, value, digits);
    }
}

// Lays out prefix (sign or 0x), precision zeros and digits as the C library does: precision
// zeros first, the '0' flag only without a precision.
void putNumber(Output& out, const Directive& directive, const char* prefix,
               std::size_t prefixLength, const char* digits, std::size_t digitCount) {
    std::size_t zeros = directive.hasPrecision && directive.precision > digitCount
                            ? directive.precision - digitCount
                            : 0;
    std::size_t pad = padFor(directive, prefixLength + zeros + digitCount);
    if (directive.zero && !directive.left && !directive.hasPrecision) {
        zeros += pad;
        pad = 0;
    }
    if (!directive.left) out.fill(' ', pad);
    out.put(prefix, prefixLength);
    out.fill('0', zeros);
    out.put(digits, digitCount);
    if (directive.left) out.fill(' ', pad);
}

}  // namespace

void putText(Output& out, const Directive& directive, const char* text, std::size_t n) {
    const std::size_t pad = padFor(directive, n);
    if (!directive.left) out.fill(' ', pad);
    out.put(text, n);
    if (directive.left) out.fill(' ', pad);
}

void putInteger(Output& out, const Directive& directive, const Conversion& conversion,
                std::uint32_t bits) {
    char buffer[16];
    char* const end = buffer + sizeof buffer;
    char prefix[2];
    std::size_t prefixLength = 0;
    std::uint32_t magnitude = bits;

    if (conversion.flags & kSigned) {
        if (static_cast<std::int32_t>(bits) < 0) {
            magnitude = 0u - bits;
            prefix[prefixLength++] = '-';
        } else if (directive.plus) {
            prefix[prefixLength++] = '+';
        } else if (directive.space) {
            prefix[prefixLength++] = ' ';
        }
    }
    if ((conversion.flags & kAltPrefix) && directive.alt && bits != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion.letter;
    }

    // An explicit zero precision prints no digits for zero.
    std::size_t count =
        directive.hasPrecision && directive.precision == 0 && magnitude == 0
            ? 0
            : writeDigits(end, magnitude, conversion.base, (conversion.flags & kUpper) != 0);
    char* first = end - count;
    // '#' guarantees a leading zero; precision zeros in front of it change nothing, as they
    // count towards the same precision.
    if ((conversion.flags & kAltZero) && directive.alt && (count == 0 || *first != '0')) {
        *--first = '0';
        ++count;
    }
    putNumber(out, directive, prefix, prefixLength, first, count);
}

void putPointer(Output& out, const Directive& directive, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    if (address == 0) {
        putText(out, directive, "(nil)", 5);
        return;
    }
    char buffer[2 * sizeof(std::uintptr_t) + 1];
    char* const end = buffer + sizeof buffer;
    const std::size_t count = writeDigits(end, address, 16, false);
    char prefix[3];
    std::size_t prefixLength = 0;
    if (directive.plus) {
        prefix[prefixLength++] = '+';
    } else if (directive.space) {
        prefix[prefixLength++] = ' ';
    }
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = 'x';
    putNumber(out, directive, prefix, prefixLength, end - count, count);
}

void putString(Output& out, const Directive& directive, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    if (address == 0) {
        putText(out, directive, "(null)", 6);
        return;
    }
    // Read no further than the precision allows, nor beyond what can still show: the room
    // (and one byte more, for the output to see whether it cuts a character), or the width
    // when it decides the padding.
    std::size_t limit = directive.width > out.room() ? directive.width : out.room() + 1;
    if (directive.hasPrecision && directive.precision < limit) limit = directive.precision;
    const std::size_t length = measureText(address, limit);
    if (length == kNotReadable) {
        putText(out, directive, "(undefined)", 11);
        return;
    }
    putText(out, directive, reinterpret_cast<const char*>(address), length);
}

}  // namespace quillet::format
