// How the plugin's growing blocks grow: by doubling, so that a block that keeps its size grows a
// handful of times at most.
#pragma once

#include <limits>

namespace quillet {

// The capacity that doubling `capacity` (from `first` when it is 0) reaches for at least
// `needed`; 0 when that would not fit in a Size.
template <class Size>
constexpr Size doubledCapacity(Size capacity, Size first, Size needed) {
    Size grown = capacity > 0 ? capacity : first;
    while (grown < needed) {
        if (grown > std::numeric_limits<Size>::max() / 2) return 0;
        grown *= 2;
    }
    return grown;
}

}  // namespace quillet
