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
// pointers, floats as their 32-bit pattern, objects of the plugin's types (`Logger*`) as the
// address the plugin gave.
enum class ValueType { Void, Int, Float, Text, Object };

struct Parameter {
    std::string spelling;  // the type as the header writes it, without a parameter name
    ValueType type;
    std::string defaultValue;  // what `= VALUE` gives when the call leaves it out, or empty
};

struct Declaration {
    std::string name;
    std::string resultSpelling;
    ValueType result;
    std::vector<Parameter> parameters;  // the fixed ones
    bool variadic = false;              // `...` after them
};

// A member of a `builtin managed struct`: a method like a function, or an attribute, which
// reads as a value of its type (and can be set unless read-only).
struct Member {
    Declaration declaration;  // an attribute's has its type as the result and no parameters
    bool isStatic = false;
    bool isAttribute = false;
    bool readonly = false;
};

struct TypeDeclaration {
    std::string name;
    std::vector<Member> members;

    const Member* member(const std::string& memberName) const;
};

struct HeaderDeclarations {
    std::vector<Declaration> functions;
    std::vector<TypeDeclaration> types;
    std::map<std::string, int32_t> constants;
    std::map<std::string, std::string> typeNames;  // #defines that stand for a type

    const Declaration* function(const std::string& name) const;
    const TypeDeclaration* type(const std::string& name) const;
};

// Reads `header`; on a line it cannot read, returns false with `error` saying which.
bool parseHeader(const std::string& header, HeaderDeclarations& declarations, std::string& error);

}  // namespace quillet::run
