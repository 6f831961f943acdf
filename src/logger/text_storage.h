// Storage for the texts that script functions hand back to the engine (logger names and
// prefixes). A 64-bit engine takes any result below 4 GiB for a number, so on 64-bit hosts
// this storage lies at 4 GiB or above whatever the host's heap layout.
#pragma once

#include <cstddef>

namespace quillet {

// Returns a block of at least `bytes` bytes and stores its usable size in `granted`;
// nullptr when no storage can be had.
char* acquireTextStorage(std::size_t bytes, std::size_t& granted);

// Gives back a block from acquireTextStorage, with the size it granted.
void releaseTextStorage(char* block, std::size_t granted);

}  // namespace quillet
