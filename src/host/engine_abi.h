// How the engine calls a script function and reads its result.
//
// The engine calls through a pointer to a function whose parameters are all intptr_t (ints
// sign-extended, strings as pointers) and reads the result as intptr_t. On a 64-bit host a
// result with any of its upper 32 bits set is taken for a text, anything else for an int: an
// int result must therefore reach it zero-extended (-4 as 0x00000000fffffffc). Leaving the
// widening to the compiler is not enough: the upper half of a returned int is unspecified.
// A text of the module's goes where the engine can read it (engine_texts.h).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "host/engine_texts.h"

namespace quillet::host {

inline intptr_t toEngine(int32_t value) {
    return static_cast<intptr_t>(static_cast<uint32_t>(value));
}
inline intptr_t toEngine(const char* text) {
    return reinterpret_cast<intptr_t>(textForEngine(text));
}
// What the engine made or gave itself, in this call (a String, an object it knows by key):
// it keeps that as the result on every engine.
inline intptr_t engineValue(const void* object) {
    return reinterpret_cast<intptr_t>(object);
}

template <class T>
T fromEngine(intptr_t slot);
template <>
inline int32_t fromEngine<int32_t>(intptr_t slot) {
    return static_cast<int32_t>(slot);
}
template <>
inline const char* fromEngine<const char*>(intptr_t slot) {
    return reinterpret_cast<const char*>(slot);
}

template <class>
using EngineSlot = intptr_t;

// EngineEntry<&f>::call is f as the engine calls it.
template <auto F>
struct EngineEntry;

template <class R, class... Args, R (*F)(Args...)>
struct EngineEntry<F> {
    static intptr_t call(EngineSlot<Args>... slots) {
        return toEngine(F(fromEngine<Args>(slots)...));
    }
};

// The message functions take further arguments after the format, one slot each.
template <int32_t (*F)(int32_t, const char*, std::va_list)>
intptr_t messageEntry(intptr_t level, intptr_t format, ...) {
    std::va_list args;
    va_start(args, format);
    const int32_t result = F(fromEngine<int32_t>(level), fromEngine<const char*>(format), args);
    va_end(args);
    return toEngine(result);
}

// The same with the logger's id or name in front.
template <class Target, int32_t (*F)(Target, int32_t, const char*, std::va_list)>
intptr_t addressedMessageEntry(intptr_t target, intptr_t level, intptr_t format, ...) {
    std::va_list args;
    va_start(args, format);
    const int32_t result = F(fromEngine<Target>(target), fromEngine<int32_t>(level),
                             fromEngine<const char*>(format), args);
    va_end(args);
    return toEngine(result);
}

}  // namespace quillet::host
