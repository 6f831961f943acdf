#include "format/directive.h"

#include <cstdint>

namespace quillet::format {
namespace {

// Widths and precisions from the format saturate here, so the digits of `%99999999999d` cannot
// overflow. The value is far beyond any area, yet far enough below SIZE_MAX that sums of a few
// of them stay exact. Padding and zero runs are never materialised beyond what fits, so a
// saturated field costs no more than one that just fills the area, and the stored text is still
// exactly the first characters of the full one.
constexpr std::size_t kFieldCeiling = SIZE_MAX / 8;

std::size_t readCount(const char*& p) {
    std::size_t value = 0;
    while (*p >= '0' && *p <= '9') {
        const auto digit = static_cast<std::size_t>(*p - '0');
        value = value > (kFieldCeiling - digit) / 10 ? kFieldCeiling : value * 10 + digit;
        ++p;
    }
    return value;
}

}  // namespace

const char* parseDirective(const char* p, Directive& directive) {
    for (;; ++p) {
        if (*p == '-') {
            directive.left = true;
        } else if (*p == '+') {
            directive.plus = true;
        } else if (*p == ' ') {
            directive.space = true;
        } else if (*p == '#') {
            directive.alt = true;
        } else if (*p == '0') {
            directive.zero = true;
        } else {
            break;
        }
    }
    if (*p == '*') {
        directive.widthFromSlot = true;
        ++p;
    } else {
        directive.width = readCount(p);
    }
    if (*p == '.') {
        ++p;
        directive.hasPrecision = true;
        if (*p == '*') {
            directive.precisionFromSlot = true;
            ++p;
        } else {
            directive.precision = readCount(p);
        }
    }
    switch (*p) {
        case 'h':
            if (*++p == 'h') ++p;
            break;
        case 'l':
            if (*++p == 'l') ++p;
            break;
        case 'j':
        case 'z':
        case 't':
        case 'L':
        case 'q':
            ++p;
            break;
        default:
            break;
    }
    return p;
}

}  // namespace quillet::format
