// What a signal handler on this thread may rely on when it walks the loggers without locks:
// the stores made before completeBeforePublishing() are done before any made after it, so a
// count or pointer stored after it never covers what is not there yet.
#pragma once

#include <atomic>
#include <cstdlib>

namespace quillet {

// Only the compiler could reorder the stores of one thread as its signal handler sees them,
// so this costs no instruction.
inline void completeBeforePublishing() {
    std::atomic_signal_fence(std::memory_order_release);
}

// Puts a block of `capacity` elements, filled already, in the place of the block `current`
// points to, then frees the old one (from malloc): a signal handler reading meanwhile finds
// one whole block or the other.
template <class Element, class Size>
void replacePublished(Element*& current, Size& currentCapacity, Element* block, Size capacity) {
    Element* old = current;
    completeBeforePublishing();
    current = block;
    currentCapacity = capacity;
    completeBeforePublishing();
    std::free(old);
}

}  // namespace quillet
