// What each conversion letter of a script's format is: the one table the formatter is driven by.
#pragma once

#include <array>
#include <cstddef>

namespace quillet::format {

// How a conversion prints its slot.
enum class Kind : unsigned char {
    Integer,  // the slot's low 32 bits as a number in `base`
    Char,     // the slot's low byte
    String,   // the text the slot points to
    Pointer,  // the whole slot, in hex
    Float,    // the slot's low 32 bits read as a float
};

// Flags of a conversion.
enum : unsigned char {
    kSigned = 1,     // a sign: '-' for negative values, '+' or ' ' as the flags ask
    kUpper = 2,      // capital digits and letters
    kAltPrefix = 4,  // '#' puts 0x (0X) before a value other than zero
    kAltZero = 8,    // '#' makes the first digit a zero
    kGeneral = 16,   // %g: trailing zeros dropped, unless '#'
    kHexFloat = 32,  // %a: the '0' flag pads after the sign and the 0x
};

struct Conversion {
    char letter;
    Kind kind;
    unsigned char base;
    unsigned char flags;
    // Where a float conversion has an exponent, the letter that starts it.
    char exponent;
};

// Every conversion that prints a slot; any other letter after a '%' is copied as text and takes
// no slot (%n among them, which would write through one).
inline constexpr Conversion kConversions[] = {
    {'d', Kind::Integer, 10, kSigned, 0},
    {'i', Kind::Integer, 10, kSigned, 0},
    {'u', Kind::Integer, 10, 0, 0},
    {'o', Kind::Integer, 8, kAltZero, 0},
    {'x', Kind::Integer, 16, kAltPrefix, 0},
    {'X', Kind::Integer, 16, kAltPrefix | kUpper, 0},
    {'c', Kind::Char, 0, 0, 0},
    {'s', Kind::String, 0, 0, 0},
    {'p', Kind::Pointer, 16, 0, 0},
    {'f', Kind::Float, 10, 0, 0},
    {'F', Kind::Float, 10, kUpper, 0},
    {'e', Kind::Float, 10, 0, 'e'},
    {'E', Kind::Float, 10, kUpper, 'E'},
    {'g', Kind::Float, 10, kGeneral, 'e'},
    {'G', Kind::Float, 10, kGeneral | kUpper, 'E'},
    {'a', Kind::Float, 16, kHexFloat, 'p'},
    {'A', Kind::Float, 16, kHexFloat | kUpper, 'P'},
};

namespace detail {

// Entry + 1 of kConversions for each 7-bit letter, 0 for none: a lookup instead of a search.
constexpr std::array<unsigned char, 128> indexConversions() {
    std::array<unsigned char, 128> index{};
    for (std::size_t i = 0; i < sizeof kConversions / sizeof kConversions[0]; ++i) {
        index[static_cast<unsigned char>(kConversions[i].letter)] =
            static_cast<unsigned char>(i + 1);
    }
    return index;
}
inline constexpr std::array<unsigned char, 128> kConversionIndex = indexConversions();

}  // namespace detail

// The conversion `letter` names, or nullptr where it names none.
inline const Conversion* findConversion(char letter) {
    const auto code = static_cast<unsigned char>(letter);
    if (code >= detail::kConversionIndex.size()) return nullptr;
    const unsigned char entry = detail::kConversionIndex[code];
    return entry == 0 ? nullptr : &kConversions[entry - 1];
}

}  // namespace quillet::format
