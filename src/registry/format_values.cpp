/*
 * Turns one format argument into characters in an Area, padded to the width in its Spec. Integers
 * and pointers become digits written backwards into a stack buffer, which putNumber then lays out
 * with their prefix and zeros; strings and placeholders go through putText. Both layouts work out
 * the padding from the full length first and then emit strictly left to right, so spec.left only
 * decides on which side the blanks go.
 */
#include "registry/format_values.h"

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
void putNumber(Area& area, const Spec& spec, const char* prefix, std::size_t prefixLength,
               const char* digits, std::size_t digitCount) {
    // Precision is a minimum digit count: precision 5 with the digits 42 gives 3 zeros, while
    // precision 1 gives none. The comparison also keeps the unsigned subtraction from wrapping.
    std::size_t zeros =
        spec.hasPrecision && spec.precision > digitCount ? spec.precision - digitCount : 0;
    std::size_t pad = padFor(spec, prefixLength + zeros + digitCount);
    // The padding becomes zeros between prefix and digits, so -42 with a pad of 5 comes out as
    // -0000042. Left alignment wins over the '0' flag, because zeros after the digits would change
    // the number.
    if (spec.zero && !spec.left && !spec.hasPrecision) {
        zeros += pad;
        pad = 0;
    }
    if (!spec.left) area.fill(' ', pad);
    area.put(prefix, prefixLength);
    area.fill('0', zeros);
    area.put(digits, digitCount);
    if (spec.left) area.fill(' ', pad);
}

}  // namespace

void putText(Area& area, const Spec& spec, const char* text, std::size_t n) {
    const std::size_t pad = padFor(spec, n);
    if (!spec.left) area.fill(' ', pad);
    area.put(text, n);
    if (spec.left) area.fill(' ', pad);
}

void putInteger(Area& area, const Spec& spec, char conversion, std::uint32_t bits) {
    // 32 bits need at most 11 digits, in octal, and the '#' flag can add one more in front.
    char buffer[16];
    char* const end = buffer + sizeof buffer;
    char prefix[2];
    std::size_t prefixLength = 0;
    std::uint32_t magnitude = bits;
    unsigned base = 10;

    switch (conversion) {
        case 'd':
        case 'i':
            if (static_cast<std::int32_t>(bits) < 0) {
                // Negated as unsigned, which is defined for every value: the lowest int32 gives
                // 2147483648, which a signed negation could not hold.
                magnitude = 0u - bits;
                prefix[prefixLength++] = '-';
            } else if (spec.plus) {
                prefix[prefixLength++] = '+';
            } else if (spec.space) {
                prefix[prefixLength++] = ' ';
            }
            break;
        case 'o':
            base = 8;
            break;
        case 'x':
        case 'X':
            base = 16;
            // Zero gets no 0x even with '#', as in the C library. The conversion letter itself
            // supplies the case of the x.
            if (spec.alt && bits != 0) {
                prefix[prefixLength++] = '0';
                prefix[prefixLength++] = conversion;
            }
            break;
        default:
            break;
    }

    // An explicit zero precision prints no digits for zero.
    std::size_t count = spec.hasPrecision && spec.precision == 0 && magnitude == 0
                            ? 0
                            : writeDigits(end, magnitude, base, conversion == 'X');
    char* first = end - count;
    if (conversion == 'o' && spec.alt) {
        // '#' guarantees a leading zero, unless precision zeros already provide one.
        const bool zerosAhead = spec.hasPrecision && spec.precision > count;
        // The count is tested first because with no digits `first` equals `end`, which must not be
        // read. Octal 8 with '#' becomes 010; a plain 0 already starts with a zero and stays as it
        // is; zero with precision 0 has no digits and gets its single 0 here.
        if (!zerosAhead && (count == 0 || *first != '0')) {
            *--first = '0';
            ++count;
        }
    }
    putNumber(area, spec, prefix, prefixLength, first, count);
}

void putPointer(Area& area, const Spec& spec, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    if (address == 0) {
        // Placeholders are padded to the width like text, but the precision does not shorten them.
        putText(area, spec, "(nil)", 5);
        return;
    }
    // Two hex digits for each byte of an address, so the digits fit on 32-bit and 64-bit hosts
    // alike. The prefix is kept apart and needs up to 3 characters: a sign or blank, then 0x.
    char buffer[2 * sizeof(std::uintptr_t) + 1];
    char* const end = buffer + sizeof buffer;
    const std::size_t count = writeDigits(end, address, 16, false);
    char prefix[3];
    std::size_t prefixLength = 0;
    if (spec.plus) {
        prefix[prefixLength++] = '+';
    } else if (spec.space) {
        prefix[prefixLength++] = ' ';
    }
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = 'x';
    putNumber(area, spec, prefix, prefixLength, end - count, count);
}

void putString(Area& area, const Spec& spec, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    if (address == 0) {
        putText(area, spec, "(null)", 6);
        return;
    }
    // Must come before the text is measured, since a slot holding a plain number would otherwise
    // be read as an address.
    if (isNumberNotString(address)) {
        putText(area, spec, "(undefined)", 11);
        return;
    }
    const char* text = reinterpret_cast<const char*>(address);
    // Read no further than the precision allows, nor beyond what can still show: the room,
    // or the width when it decides the padding.
    std::size_t limit = spec.width > area.room() ? spec.width : area.room();
    if (spec.hasPrecision && spec.precision < limit) limit = spec.precision;
    // With width 10, room 5 and a text of 8 characters the limit is 10, so the pad is 2 and the
    // text starts in the third column. Measuring only 5 would make the pad 5 and fill the room
    // with blanks. With a precision, the text needs no NUL within that many characters.
    putText(area, spec, text, strnlen(text, limit));
}

}  // namespace quillet::format
