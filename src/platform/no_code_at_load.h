// The state the plugin keeps between calls lives in globals that take no code to exist. They
// are zero- or constant-initialised, so they are in place before any code of the library runs
// (loading it runs no constructor), and trivially destructible, so they stay in place to the
// end, for the clean-up at unload and for a final write (unloading runs no destructor).
// Each plain structure of such state is checked with this where it is declared; a class with
// a constexpr constructor, by building one in a static_assert.
#pragma once

#include <type_traits>

namespace quillet {

template <class State>
inline constexpr bool kNoCodeAtLoadOrUnload =
    std::conjunction_v<std::is_trivially_default_constructible<State>,
                       std::is_trivially_destructible<State>>;

}  // namespace quillet
