// What the plugin's own script header declares: its #define constants and type names, and the
// signature of each imported function. Scripts are checked against this, read from the header
// the plugin registered with the editor, so that the tool never drifts from the plugin.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillet::run {

// What a value is to the engine: ints (int, short, ...) travel as sign-extended slots, texts as
// pointers, floats as their 32-bit pattern.
enum class ValueType { Void, Int, Float, Text };

struct Parameter {
    std::string spelling;  // the type as the header writes it, without a parameter name
    ValueType type;
};

struct Declaration {
    std::string name;
    std::string resultSpelling;
    ValueType result;
    std::vector<Parameter> parameters;  // the fixed ones
    bool variadic = false;              // `...` after them
};

struct HeaderDeclarations {
    std::vector<Declaration> functions;
    std::map<std::string, int32_t> constants;
    std::map<std::string, std::string> typeNames;  // #defines that stand for a type

    const Declaration* function(const std::string& name) const;
};

// Reads `header`; on a line it cannot read, returns false with `error` saying which.
bool parseHeader(const std::string& header, HeaderDeclarations& declarations, std::string& error);

}  // namespace quillet::run
