// The texts the script functions hand back (names, prefixes, the refusal texts, reasons), as
// the engine that started the module can read them. An engine that keeps a result to its low
// 32 bits (engine_version.h) finds a text only below 2 GiB: there the module's texts live in
// engine storage that follows its address rule (logger/engine_storage.h), and a text that lies
// elsewhere all the same (no such storage could be had, or it was stored before this engine
// started the module) is answered with the same text from a small block of constants placed
// there at the start, or with the empty text. Never with an address the engine would cut.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/no_code_at_load.h"

namespace quillet::host {

// At the start, once the engine's release is known: whether results are kept to 32 bits.
// Gives the engine storage that engine's address rule and, for such an engine, takes the block
// of constants.
void prepareEngineTexts(bool resultsKeptTo32Bits);

namespace detail {

struct EngineTexts {
    bool keptTo32Bits;
    // The empty text, then each refusal text, NUL after NUL, below 2 GiB; null when no such
    // block could be had.
    char* constants;
    std::size_t granted;
};
static_assert(kNoCodeAtLoadOrUnload<EngineTexts>);
extern EngineTexts engineTexts;

// What textForEngine answers for a text the engine cannot read.
const char* readableStandIn(const char* text);

inline bool liesBelow2GiB(const char* text) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) < (uint64_t{1} << 31);
}

}  // namespace detail

// `text` when the engine can read it where it lies, else what stands in for it (see above).
inline const char* textForEngine(const char* text) {
    if (!detail::engineTexts.keptTo32Bits || detail::liesBelow2GiB(text)) return text;
    return detail::readableStandIn(text);
}

}  // namespace quillet::host
