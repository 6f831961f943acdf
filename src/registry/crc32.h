// CRC-32 as zip and PNG compute it (reflected polynomial 0xEDB88320, all ones in and out): a
// saved game's data carries one, so that any damaged byte is recognised.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

uint32_t crc32(const unsigned char* bytes, std::size_t length);

}  // namespace quillet
