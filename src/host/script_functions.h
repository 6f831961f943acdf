// The script functions the module registers with the engine: one table, in the order of the
// script header, that drives both the registrations and the header's declarations.
#pragma once

#include <cstddef>

namespace quillet::host {

struct ScriptFunction {
    const char* result;      // script type of the result
    const char* name;        // the name scripts call it by and it is registered under
    const char* parameters;  // the parameter list as the header declares it
    void* address;           // the function as the engine calls it
};

constexpr std::size_t kScriptFunctionCount = 61;
extern const ScriptFunction kScriptFunctions[kScriptFunctionCount];

}  // namespace quillet::host
