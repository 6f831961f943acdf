// What the engine hands a script function and what it reads back. Every argument travels in
// one intptr_t slot: a script int (or short, or bool) sign-extended, a string as its pointer,
// a float as its 32-bit pattern in an int. A result comes back as one intptr_t, which a 64-bit
// engine takes for a text when any of its upper 32 bits is set (from AGS 3.6.2.7: an older
// one keeps 32 bits of it, see EngineResult).
//
// Header-only and free of the plugin host, so that tests which call the core directly (the
// formatter's, say) build the engine's slots the same way as those that load the plugin.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace quillet::plugin_host {

// An integer or enumerator (the LOG_ constants are) as the engine passes a script int: its low
// 32 bits, sign-extended. Written as a template so that no integer ever becomes a float.
template <class Integer,
          std::enable_if_t<std::is_integral_v<Integer> || std::is_enum_v<Integer>, int> = 0>
constexpr intptr_t slot(Integer value) {
    return static_cast<intptr_t>(static_cast<int32_t>(value));
}
inline intptr_t slot(const char* text) {
    return reinterpret_cast<intptr_t>(text);
}
// The text lives as long as `text` does: for the duration of a call, as the engine's do.
inline intptr_t slot(const std::string& text) {
    return slot(text.c_str());
}
inline intptr_t slot(float value) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return slot(bits);
}

// A result as the engine reads it: what the plugin returned, and what the engine holds of it
// where the script wants a pointer (a text, an object). The two differ only on a 64-bit engine
// before AGS 3.6.2.7, which keeps 32 bits of a result unless the call set the engine's return
// value itself (fake_engine.h).
struct EngineResult {
    intptr_t raw;
    intptr_t held;

    EngineResult(intptr_t returned = 0) : raw(returned), held(returned) {}
    EngineResult(intptr_t returned, intptr_t engineHeld) : raw(returned), held(engineHeld) {}

    // On a 64-bit host anything with upper bits set is a text; a 32-bit engine knows the type
    // from the declaration alone.
    bool isText() const {
        if constexpr (sizeof(intptr_t) > 4) {
            return (static_cast<uint64_t>(raw) >> 32) != 0;
        } else {
            return false;
        }
    }
    // Every engine keeps an int's 32 bits.
    int32_t asInt() const { return static_cast<int32_t>(raw); }
    // The text and the object where the engine finds them.
    const char* asText() const { return reinterpret_cast<const char*>(held); }
    const void* asObject() const { return reinterpret_cast<const void*>(held); }
    // Whether the engine holds the very address the plugin returned: else it reads a text or
    // an object somewhere else, which ends the game.
    bool keptWhole() const { return held == raw; }
};

}  // namespace quillet::plugin_host
