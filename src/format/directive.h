// One conversion directive in a script's format (what follows its '%'), and which conversions take
// a slot.
#pragma once

#include <cstddef>

namespace quillet::format {

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    bool widthFromSlot = false;
    bool precisionFromSlot = false;
    bool hasPrecision = false;
    std::size_t width = 0;
    std::size_t precision = 0;
};

// Reads flags, width, precision and length modifier after a '%'; returns the conversion
// character, which is the terminating NUL when the format ends inside the directive.
// Slots are not read here: a directive copied literally takes none, not even for a '*'.
const char* parseDirective(const char* p, Directive& directive);

// The conversions that print a float, rebuilt from the slot's 32 bits.
constexpr bool isFloatConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' ||
           c == 'A';
}

// The conversions that print a slot; any other is copied as text.
constexpr bool printsASlot(char c) {
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c' ||
           c == 's' || c == 'p' || isFloatConversion(c);
}

}  // namespace quillet::format
