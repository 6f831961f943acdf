#include "format/utf8_cut.h"

namespace quillet::format {
namespace {

// A character's lead byte, and the range its second byte must lie in: the ranges that rule out
// overlong forms, surrogates and code points beyond U+10FFFF.
struct Lead {
    std::size_t following;  // 0: not a lead byte of UTF-8
    unsigned char secondLow;
    unsigned char secondHigh;
};

Lead leadOf(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
    if (byte == 0xE0) return {2, 0xA0, 0xBF};
    if (byte == 0xED) return {2, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
    if (byte == 0xF0) return {3, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
    if (byte == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

bool fits(const Lead& lead, std::size_t position, unsigned char byte) {
    if (position == 1) return byte >= lead.secondLow && byte <= lead.secondHigh;
    return isContinuationByte(byte);
}

}  // namespace

std::size_t lengthBeforeSplitCharacter(const char* text, std::size_t length, unsigned char next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t start = 0;
    while (start < length) {
        if (bytes[start] < 0x80) {
            ++start;
            continue;
        }
        const Lead lead = leadOf(bytes[start]);
        if (lead.following == 0) return length;
        for (std::size_t position = 1; position <= lead.following; ++position) {
            if (start + position == length) {
                // The cut falls inside this character.
                return fits(lead, position, next) ? start : length;
            }
            if (!fits(lead, position, bytes[start + position])) return length;
        }
        start += lead.following + 1;
    }
    return length;  // the cut falls between two characters
}

}  // namespace quillet::format
