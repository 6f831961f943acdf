// Numbers in decimal, for the texts the loggers compose themselves (the position in a stamp, the
// reasons), without the formatter or the C library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// The most digits a 64-bit value takes.
constexpr std::size_t kMostDecimalDigits = 20;

// `value` in decimal at `out`, which has room for kMostDecimalDigits; answers the length.
inline std::size_t writeDecimal(char* out, uint64_t value) {
    char digits[kMostDecimalDigits];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

}  // namespace quillet
