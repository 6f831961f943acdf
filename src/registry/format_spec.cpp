#include "registry/format_spec.h"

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

const char* parseSpec(const char* p, Spec& spec) {
    for (;; ++p) {
        if (*p == '-') {
            spec.left = true;
        } else if (*p == '+') {
            spec.plus = true;
        } else if (*p == ' ') {
            spec.space = true;
        } else if (*p == '#') {
            spec.alt = true;
        } else if (*p == '0') {
            spec.zero = true;
        } else {
            break;
        }
    }
    if (*p == '*') {
        spec.widthFromSlot = true;
        ++p;
    } else {
        spec.width = readCount(p);
    }
    if (*p == '.') {
        ++p;
        spec.hasPrecision = true;
        if (*p == '*') {
            spec.precisionFromSlot = true;
            ++p;
        } else {
            spec.precision = readCount(p);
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
