#include "registry/message_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quillet {
namespace {

// Widths and precisions from the format saturate here, so the digits of `%99999999999d` cannot
// overflow. The value is far beyond any area, yet far enough below SIZE_MAX that sums of a few
// of them stay exact. Padding and zero runs are never materialised beyond what fits, so a
// saturated field costs no more than one that just fills the area, and the stored text is still
// exactly the first characters of the full one.
constexpr std::size_t kFieldCeiling = SIZE_MAX / 8;

// A float's exact decimal expansion ends within 149 fractional digits and 112 significant
// ones, and its hex mantissa within 6 digits. Precision beyond this only adds zeros, which we
// append ourselves: the C library then never formats more than a small stack buffer, however
// large the script's precision.
constexpr int kFloatPrecisionLimit = 160;

// Strings passed as a pointer below this are ints that a script passed where a string was
// meant; no string lives in the first 64 KiB of an address space.
constexpr std::uintptr_t kLowestStringAddress = 65536;
// Nor above this: a negative int arrives sign-extended, and no string lives in the system's
// upper half of a 64-bit address space, nor in the last 64 KiB of a 32-bit one.
constexpr std::uintptr_t kHighestStringAddress =
    sizeof(std::uintptr_t) == 8 ? UINTPTR_MAX >> 1 : UINTPTR_MAX - 65536;

constexpr bool isNumberNotString(std::uintptr_t address) {
    return address < kLowestStringAddress || address > kHighestStringAddress;
}

// The output: every write is cut at the capacity, so callers never check the room first.
class Area {
  public:
    Area(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    std::size_t room() const { return capacity_ - length_; }
    bool full() const { return length_ == capacity_; }

    void put(char c) {
        if (length_ < capacity_) out_[length_++] = c;
    }
    // Most pads, zero runs and prefixes are empty: skipping the library call for them is a
    // good part of a short message's cost.
    void put(const char* text, std::size_t n) {
        if (n == 0) return;
        if (n > room()) n = room();
        std::memcpy(out_ + length_, text, n);
        length_ += n;
    }
    // Copies up to the next '%' or the end of the format; returns where it stopped. Literal
    // runs in messages are short, so a plain loop beats a library scan plus a copy.
    const char* putLiteral(const char* text) {
        while (*text != '%' && *text != '\0' && length_ < capacity_) out_[length_++] = *text++;
        return text;
    }
    void fill(char c, std::size_t n) {
        if (n == 0) return;
        if (n > room()) n = room();
        std::memset(out_ + length_, c, n);
        length_ += n;
    }

    std::size_t finish() {
        out_[length_] = '\0';
        return length_;
    }

  private:
    char* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

struct Spec {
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

std::size_t readCount(const char*& p) {
    std::size_t value = 0;
    while (*p >= '0' && *p <= '9') {
        const auto digit = static_cast<std::size_t>(*p - '0');
        value = value > (kFieldCeiling - digit) / 10 ? kFieldCeiling : value * 10 + digit;
        ++p;
    }
    return value;
}

// Reads flags, width, precision and length modifier after a '%'; returns the conversion
// character, which is the terminating NUL when the format ends inside the specification.
// Slots are not read here: a specification copied literally takes none, not even for a '*'.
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

std::uint32_t low32(std::intptr_t slot) {
    return static_cast<std::uint32_t>(static_cast<std::uintptr_t>(slot));
}

std::size_t padFor(const Spec& spec, std::size_t bodyLength) {
    return spec.width > bodyLength ? spec.width - bodyLength : 0;
}

// Text conversions pad with spaces only; the '0' flag means nothing for them.
void putText(Area& area, const Spec& spec, const char* text, std::size_t n) {
    const std::size_t pad = padFor(spec, n);
    if (!spec.left) area.fill(' ', pad);
    area.put(text, n);
    if (spec.left) area.fill(' ', pad);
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
    std::size_t zeros =
        spec.hasPrecision && spec.precision > digitCount ? spec.precision - digitCount : 0;
    std::size_t pad = padFor(spec, prefixLength + zeros + digitCount);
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

// A bare %d: sign and digits, with nothing to lay out around them.
void putPlainDecimal(Area& area, std::uint32_t bits) {
    char buffer[16];
    char* const end = buffer + sizeof buffer;
    const bool negative = static_cast<std::int32_t>(bits) < 0;
    std::size_t count = writeDigitsIn<10>(end, negative ? 0u - bits : bits, "0123456789");
    if (negative) *(end - ++count) = '-';
    area.put(end - count, count);
}

void putInteger(Area& area, const Spec& spec, char conversion, std::uint32_t bits) {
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
        if (!zerosAhead && (count == 0 || *first != '0')) {
            *--first = '0';
            ++count;
        }
    }
    putNumber(area, spec, prefix, prefixLength, first, count);
}

// As glibc prints pointers: the full slot in hex after "0x", flags applied as to a number;
// null as "(nil)", always whole.
void putPointer(Area& area, const Spec& spec, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    if (address == 0) {
        putText(area, spec, "(nil)", 5);
        return;
    }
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

// Markers for pointers that must not be read are printed whole, whatever the precision: a cut
// "(nu" would look like part of a string.
void putString(Area& area, const Spec& spec, std::intptr_t slot) {
    const auto address = static_cast<std::uintptr_t>(slot);
    if (address == 0) {
        putText(area, spec, "(null)", 6);
        return;
    }
    if (isNumberNotString(address)) {
        putText(area, spec, "(undefined)", 11);
        return;
    }
    const char* text = reinterpret_cast<const char*>(address);
    // Read no further than the precision allows, nor beyond what can still show: the room,
    // or the width when it decides the padding.
    std::size_t limit = spec.width > area.room() ? spec.width : area.room();
    if (spec.hasPrecision && spec.precision < limit) limit = spec.precision;
    putText(area, spec, text, strnlen(text, limit));
}

// A bare %s: the text as far as it fits, unless the pointer gets one of the markers above.
void putPlainString(Area& area, std::intptr_t slot) {
    if (isNumberNotString(static_cast<std::uintptr_t>(slot))) {
        putString(area, Spec{}, slot);
        return;
    }
    const char* text = reinterpret_cast<const char*>(slot);
    area.put(text, strnlen(text, area.room()));
}

void putFloat(Area& area, const Spec& spec, char conversion, std::uint32_t bits) {
    float single;
    std::memcpy(&single, &bits, sizeof single);
    const double value = single;
    const bool finite = std::isfinite(value);

    // The conversion is rebuilt from the flags we know, never taken from the script. Width is
    // left out and laid out below, so that zeros beyond kFloatPrecisionLimit count towards it.
    char conv[8];
    std::size_t c = 0;
    conv[c++] = '%';
    if (spec.plus) conv[c++] = '+';
    if (spec.space) conv[c++] = ' ';
    if (spec.alt) conv[c++] = '#';
    int precision = -1;
    std::size_t extraZeros = 0;
    if (spec.hasPrecision) {
        conv[c++] = '.';
        conv[c++] = '*';
        if (spec.precision > static_cast<std::size_t>(kFloatPrecisionLimit)) {
            precision = kFloatPrecisionLimit;
            extraZeros = spec.precision - static_cast<std::size_t>(kFloatPrecisionLimit);
        } else {
            precision = static_cast<int>(spec.precision);
        }
    }
    conv[c++] = conversion;
    conv[c] = '\0';

    char body[256];
    const int written = precision < 0 ? std::snprintf(body, sizeof body, conv, value)
                                      : std::snprintf(body, sizeof body, conv, precision, value);
    std::size_t n = written < 0 ? 0 : static_cast<std::size_t>(written);
    if (n >= sizeof body) n = sizeof body - 1;

    // Without '#', %g drops trailing zeros, so the limited precision already gave the full
    // text; inf and nan take no precision at all.
    const bool general = conversion == 'g' || conversion == 'G';
    if (!finite || (general && !spec.alt)) extraZeros = 0;

    // Zeros beyond the limit belong before the exponent, if there is one.
    std::size_t insertAt = n;
    char exponent = 0;
    switch (conversion) {
        case 'e':
        case 'g':
            exponent = 'e';
            break;
        case 'E':
        case 'G':
            exponent = 'E';
            break;
        case 'a':
            exponent = 'p';
            break;
        case 'A':
            exponent = 'P';
            break;
        default:
            break;
    }
    if (exponent != 0) {
        if (const void* found = std::memchr(body, exponent, n)) {
            insertAt = static_cast<std::size_t>(static_cast<const char*>(found) - body);
        }
    }

    std::size_t pad = padFor(spec, n + extraZeros);
    // The '0' flag pads after the sign and the 0x of %a, and never pads inf or nan.
    const bool zeroPad = spec.zero && !spec.left && finite;
    std::size_t lead = 0;
    if (zeroPad) {
        if (n > 0 && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) lead = 1;
        if ((conversion == 'a' || conversion == 'A') && n >= lead + 2) lead += 2;
    }
    if (!spec.left && !zeroPad) area.fill(' ', pad);
    area.put(body, lead);
    if (zeroPad) area.fill('0', pad);
    area.put(body + lead, insertAt - lead);
    area.fill('0', extraZeros);
    area.put(body + insertAt, n - insertAt);
    if (spec.left) area.fill(' ', pad);
}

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

}  // namespace

std::size_t formatScriptMessage(char* area, std::size_t areaSize, const char* format,
                                std::va_list slots) {
    if (areaSize == 0) return 0;
    Area out(area, areaSize - 1);
    const char* f = format ? format : "";

    for (;;) {
        f = out.putLiteral(f);
        if (*f != '%' || out.full()) break;
        const char* const percent = f;

        // A bare %d or %s is nearly every conversion a game logs. Its specification is the
        // default one, so it goes straight to a conversion with nothing to lay out: parsing
        // it, the dispatch below and the general layout cost more than the conversion itself.
        // Same text as the general path.
        if (percent[1] == 'd' || percent[1] == 's') {
            const std::intptr_t slot = va_arg(slots, std::intptr_t);
            if (percent[1] == 'd') {
                putPlainDecimal(out, low32(slot));
            } else {
                putPlainString(out, slot);
            }
            f = percent + 2;
            continue;
        }

        Spec spec;
        const char* conversion = parseSpec(percent + 1, spec);
        const auto specLength = static_cast<std::size_t>(conversion - percent);
        if (*conversion == '\0') {
            // The format ends inside a specification: it is copied as it stands.
            out.put(percent, specLength);
            f = conversion;
            continue;
        }
        if (*conversion == '%') {
            // Like the C library, "%%" ignores any width, and takes no slot.
            out.put('%');
            f = conversion + 1;
            continue;
        }
        if (!printsASlot(*conversion)) {
            // %n would write through a slot: like any unknown conversion it is copied as text
            // and takes no slot.
            out.put(percent, specLength + 1);
            f = conversion + 1;
            continue;
        }

        if (spec.widthFromSlot) {
            const auto width = static_cast<std::int32_t>(low32(va_arg(slots, std::intptr_t)));
            if (width < 0) spec.left = true;
            // Widened first: the magnitude of INT32_MIN does not fit an int32_t.
            const std::int64_t magnitude = width < 0 ? -std::int64_t{width} : width;
            spec.width = static_cast<std::size_t>(magnitude);
        }
        if (spec.precisionFromSlot) {
            const auto precision = static_cast<std::int32_t>(low32(va_arg(slots, std::intptr_t)));
            spec.hasPrecision = precision >= 0;
            spec.precision = precision >= 0 ? static_cast<std::size_t>(precision) : 0;
        }
        const std::intptr_t slot = va_arg(slots, std::intptr_t);

        switch (*conversion) {
            case 'c': {
                // A NUL would end the text early, so char 0 prints as nothing; its width still
                // pads, which keeps columns aligned.
                const char ch = static_cast<char>(static_cast<unsigned char>(low32(slot)));
                putText(out, spec, &ch, ch == '\0' ? 0 : 1);
                break;
            }
            case 's':
                putString(out, spec, slot);
                break;
            case 'p':
                putPointer(out, spec, slot);
                break;
            default:
                if (isFloatConversion(*conversion)) {
                    putFloat(out, spec, *conversion, low32(slot));
                } else {
                    putInteger(out, spec, *conversion, low32(slot));
                }
                break;
        }
        f = conversion + 1;
    }
    return out.finish();
}

}  // namespace quillet
