// Where a text cut to fit its area ends, so that the cut splits no UTF-8 character.
#pragma once

#include <cstddef>

namespace quillet::format {

inline bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length to keep of `text`, which was cut after `length` bytes with `next` the first byte
// cut off: the start of the character the cut falls inside, when all before that character
// is valid UTF-8 and `next` carries the character on; else `length`, so that a text in an
// 8-bit code page stays as it is.
std::size_t lengthBeforeSplitCharacter(const char* text, std::size_t length, unsigned char next);

}  // namespace quillet::format
