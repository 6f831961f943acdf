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
#include "script_error.h"

namespace quillet::run {

struct Variable {
    std::string name;
    bool text = false;
    int32_t integer = 0;
    std::optional<std::string> value;  // a text variable's value; none for a null String
    std::string objectType;            // a handle's type (`Logger`), empty for ints and texts
    intptr_t handle = 0;               // a handle's value: the object's address, 0 for null
};

// One operand of an int argument: a fixed value or an int variable's.
struct IntTerm {
    int32_t value = 0;
    std::optional<std::size_t> variable;
};

struct CheckedArgument {
    // Object: a handle variable's value, the object a member is called on.
    enum class Kind { Int, Float, Text, Null, TextVariable, Object };
    Kind kind = Kind::Null;
    std::string written;         // as in the script, operands joined by |
    bool showValue = false;      // written differs from the value: print both
    std::vector<IntTerm> terms;  // Int: or-ed together
    uint32_t floatBits = 0;      // Float: its IEEE pattern
    std::string text;            // Text: the literal's text
    std::size_t variable = 0;    // TextVariable, Object
    bool shown = true;           // false for a default the script left out
};

// What a call's int result means, and so how it is shown.
enum class ResultKind {
    Code,   // a result code: LOG_OK or a refusal
    Value,  // an id or a setting, with refusals below zero
    Text,
    Void,
    Object,  // a handle, shown as the logger it leads to
    Truth,   // a comparison's
};

struct CheckedCall;

// One side of a comparison, or the value an assignment gives: null, a handle variable, or a
// call that answers a handle.
struct CheckedSide {
    enum class Kind { Null, Variable, Call };
    Kind kind = Kind::Null;
    std::size_t variable = 0;
    std::vector<CheckedCall> call;  // one, for Call
    std::string written;
};

struct CheckedCall {
    // How the statement is shown and what it does besides its call.
    enum class Shape {
        Call,          // NAME(ARGUMENTS), or a member's `x.M(...)`
        AttributeGet,  // `x.A`
        SetAttribute,  // `x.A = VALUE`
        Assign,        // `NAME = SIDE`: no call of its own, the side's
        Compare,       // `SIDE == SIDE`
    };
    Shape shape = Shape::Call;
    std::vector<CheckedSide> sides;
    bool equal = true;
    std::optional<std::size_t> assignTo;  // Assign: the handle variable

    std::string function;
    void* address = nullptr;
    std::vector<CheckedArgument> arguments;
    ResultKind result = ResultKind::Code;
    std::optional<std::size_t> resultVariable;
    std::string bindingText;  // "int id = " or ""
    bool newParagraph = false;
    std::optional<std::size_t> fileNameArgument;  // the log file it opens, if it opens one
    // The number of leading arguments that are not the script's: a member's object.
    std::size_t hiddenArguments = 0;
    Position position;                               // a member's call: where its statement begins
    EngineStatement engine = EngineStatement::None;  // a statement of the engine's, not a call
};

// What the calls of a script share.
struct ScriptState {
    std::vector<Variable> variables;
    std::map<int32_t, std::string> codeNames;  // result codes by value
};

}  // namespace quillet::run
