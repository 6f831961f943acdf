// Storage for the texts that script functions hand back to the engine (logger names and
// prefixes). A 64-bit engine takes any result below 4 GiB for a number, so on 64-bit hosts
// this storage lies at 4 GiB or above whatever the host's heap layout. A 64-bit engine that
// keeps a result to its low 32 bits (every one before AGS 3.6.2.7) reads a text only below
// 2 GiB: for such an engine the storage lies there instead, as far as it can be had.
#pragma once

#include <cstddef>

namespace quillet {

// Where the blocks acquired from now on lie on a 64-bit host: below 2 GiB when `low`, else at
// 4 GiB or above (the start). When no storage can be had below 2 GiB a block comes from high
// storage all the same, so that a logger still has its name: the engine cannot read it there,
// which the module's boundary sees to. Blocks already handed out stay where they are.
void placeTextStorageLow(bool low);

// Returns a block of at least `bytes` bytes and stores its usable size in `granted`;
// nullptr when no storage can be had.
char* acquireTextStorage(std::size_t bytes, std::size_t& granted);

// Gives back a block from acquireTextStorage, with the size it granted.
void releaseTextStorage(char* block, std::size_t granted);

}  // namespace quillet
