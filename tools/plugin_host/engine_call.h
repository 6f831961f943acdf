// Calling a script function as the engine does: through a pointer to a function of as many
// intptr_t parameters as the call has arguments, each argument in its slot. Every test,
// benchmark, fuzzer and tool that calls the plugin goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine_slots.h"

namespace quillet::plugin_host {

// The engine passes at most this many arguments to a plugin function.
constexpr std::size_t kMaxEngineArguments = 9;

// Calls `function` with `count` slots, as the engine does. `count` must not exceed
// kMaxEngineArguments.
intptr_t callEngineStyle(void* function, const intptr_t* slots, std::size_t count);

// A function the plugin registered with the engine, under its name; or, when nothing was
// registered under that name, none, which aborts the process when called.
class ScriptFunction {
  public:
    ScriptFunction() = default;
    ScriptFunction(std::string name, void* address) : name_(std::move(name)), address_(address) {}

    const std::string& name() const { return name_; }
    void* address() const { return address_; }
    explicit operator bool() const { return address_ != nullptr; }

    // With script values: ints, texts (const char* or std::string) and floats, each in its
    // slot (see engine_slots.h).
    template <class... Args>
    EngineResult operator()(const Args&... args) const {
        static_assert(sizeof...(Args) <= kMaxEngineArguments, "the engine passes at most 9");
        const intptr_t slots[sizeof...(Args) + 1] = {slot(args)...};
        return call(slots, sizeof...(Args));
    }

    // With slots as they are. Allocates nothing, for the loops that measure or count.
    EngineResult call(const intptr_t* slots, std::size_t count) const {
        if (!address_) unregistered();
        return {callEngineStyle(address_, slots, count)};
    }

  private:
    [[noreturn]] void unregistered() const;

    std::string name_;
    void* address_ = nullptr;
};

}  // namespace quillet::plugin_host
