// The float conversions; putFloat is declared with the other values in values.h.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "format/values.h"

namespace quillet::format {
namespace {

// A float's exact decimal expansion ends within 149 fractional digits and 112 significant
// ones, and its hex mantissa within 6 digits. Precision beyond this only adds zeros, which we
// append ourselves: the C library then never formats more than a small stack buffer, however
// large the script's precision.
constexpr int kFloatPrecisionLimit = 160;

}  // namespace

void putFloat(Output& out, const Directive& directive, const Conversion& conversion,
              std::uint32_t bits) {
    float single;
    std::memcpy(&single, &bits, sizeof single);
    const double value = single;
    const bool finite = std::isfinite(value);

    // The conversion is rebuilt from the flags we know, never taken from the script. Width is
    // left out and laid out below, so that zeros beyond kFloatPrecisionLimit count towards it.
    char conv[8];
    std::size_t c = 0;
    conv[c++] = '%';
    if (directive.plus) conv[c++] = '+';
    if (directive.space) conv[c++] = ' ';
    if (directive.alt) conv[c++] = '#';
    int precision = -1;
    std::size_t extraZeros = 0;
    if (directive.hasPrecision) {
        conv[c++] = '.';
        conv[c++] = '*';
        if (directive.precision > static_cast<std::size_t>(kFloatPrecisionLimit)) {
            precision = kFloatPrecisionLimit;
            extraZeros = directive.precision - static_cast<std::size_t>(kFloatPrecisionLimit);
        } else {
            precision = static_cast<int>(directive.precision);
        }
    }
    conv[c++] = conversion.letter;
    conv[c] = '\0';

    char body[256];
    const int written = precision < 0 ? std::snprintf(body, sizeof body, conv, value)
                                      : std::snprintf(body, sizeof body, conv, precision, value);
    std::size_t n = written < 0 ? 0 : static_cast<std::size_t>(written);
    if (n >= sizeof body) n = sizeof body - 1;

    // Without '#', %g drops trailing zeros, so the limited precision already gave the full
    // text; inf and nan take no precision at all.
    if (!finite || ((conversion.flags & kGeneral) && !directive.alt)) extraZeros = 0;

    // Zeros beyond the limit belong before the exponent, if there is one.
    std::size_t insertAt = n;
    if (conversion.exponent != 0) {
        if (const void* found = std::memchr(body, conversion.exponent, n)) {
            insertAt = static_cast<std::size_t>(static_cast<const char*>(found) - body);
        }
    }

    std::size_t pad = padFor(directive, n + extraZeros);
    // The '0' flag pads after the sign and the 0x of %a, and never pads inf or nan.
    const bool zeroPad = directive.zero && !directive.left && finite;
    std::size_t lead = 0;
    if (zeroPad) {
        if (n > 0 && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) lead = 1;
        if ((conversion.flags & kHexFloat) && n >= lead + 2) lead += 2;
    }
    if (!directive.left && !zeroPad) out.fill(' ', pad);
    out.put(body, lead);
    if (zeroPad) out.fill('0', pad);
    out.put(body + lead, insertAt - lead);
    out.fill('0', extraZeros);
    out.put(body + insertAt, n - insertAt);
    if (directive.left) out.fill(' ', pad);
}

}  // namespace quillet::format
