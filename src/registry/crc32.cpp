#include "registry/crc32.h"

namespace quillet {

namespace {

struct CrcTable {
    uint32_t entries[256];
};

// Computed by the compiler: the table is constant data, with nothing to set up at load.
constexpr CrcTable makeTable() {
    CrcTable table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table.entries[byte] = crc;
    }
    return table;
}

constexpr CrcTable kTable = makeTable();

}  // namespace

uint32_t crc32(const unsigned char* bytes, std::size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = kTable.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace quillet
