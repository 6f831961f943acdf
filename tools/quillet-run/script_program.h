// A script's statements checked against the plugin's header, one call at a time: each bound to a
// registered function, every argument resolved to what the engine will pass, ready to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine_statements.h"

namespace quillet::run {

struct Variable {
    std::string name;
    bool text = false;
    int32_t integer = 0;
    std::optional<std::string> value;  // a text variable's value; none for a null String
};

// One operand of an int argument: a fixed value or an int variable's.
struct IntTerm {
    int32_t value = 0;
    std::optional<std::size_t> variable;
};

struct CheckedArgument {
    enum class Kind { Int, Float, Text, Null, TextVariable };
    Kind kind = Kind::Null;
    std::string written;         // as in the script, operands joined by |
    bool showValue = false;      // written differs from the value: print both
    std::vector<IntTerm> terms;  // Int: or-ed together
    uint32_t floatBits = 0;      // Float: its IEEE pattern
    std::string text;            // Text: the literal's text
    std::size_t variable = 0;    // TextVariable
};

// What a call's int result means, and so how it is shown.
enum class ResultKind {
    Code,   // a result code: LOG_OK or a refusal
    Value,  // an id or a setting, with refusals below zero
    Text,
    Void,
};

struct CheckedCall {
    std::string function;
    void* address;
    std::vector<CheckedArgument> arguments;
    ResultKind result;
    std::optional<std::size_t> resultVariable;
    std::string bindingText;  // "int id = " or ""
    bool newParagraph;
    std::optional<std::size_t> fileNameArgument;     // the log file it opens, if it opens one
    EngineStatement engine = EngineStatement::None;  // a statement of the engine's, not a call
};

// What the calls of a script share.
struct ScriptState {
    std::vector<Variable> variables;
    std::map<int32_t, std::string> codeNames;  // result codes by value
};

}  // namespace quillet::run
