// One conversion directive in a script's format: what follows its '%'.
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

}  // namespace quillet::format
