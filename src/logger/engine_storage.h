// Storage for what the module hands the engine by address: the texts script functions answer
// (logger names, prefixes, reasons) and the handles of the Logger type. Where such an address
// may lie is the engine's address rule. A 64-bit engine from AGS 3.6.2.7 on takes a result
// below 4 GiB for a number, so the storage lies at 4 GiB or above whatever the host's heap
// layout; a 64-bit engine before it keeps a result to its low 32 bits, widened with their
// sign, so that it finds an address only below 2 GiB, and the storage lies there instead, as
// far as it can be had. A 32-bit engine keeps every address whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

enum class AddressRule : uint8_t {
    // At or above 4 GiB: a 64-bit engine of AGS 3.6.2.7 or later (the rule until told).
    AtOrAbove4GiB,
    // Below 2 GiB: an older 64-bit engine, which keeps 32 bits of a result.
    Below2GiB,
};

// The rule the blocks acquired from now on follow on a 64-bit host. When no storage can be had
// below 2 GiB a block comes from at or above 4 GiB all the same, so that a logger still has its
// name: the engine cannot read it there, which the module's boundary sees to. Blocks already
// handed out stay where they are.
void followAddressRule(AddressRule rule);

// Returns a block of at least `bytes` bytes and stores its usable size in `granted`;
// nullptr when no storage can be had.
char* acquireEngineStorage(std::size_t bytes, std::size_t& granted);

// Gives back a block from acquireEngineStorage, with the size it granted.
void releaseEngineStorage(char* block, std::size_t granted);

}  // namespace quillet
