// The script functions the module offers: one table, in the order of the script header, from
// which the engine's registrations, the header's declarations and the tests' view of every
// form are all taken. Its length is the table's own (script_functions.cpp).
#pragma once

#include <cstddef>

#include "registry/forms.h"

namespace quillet::host {

// Gives a function as the engine calls it.
using EngineAddress = void* (*)();

struct ScriptFunction {
    // The declaration in the script header: `import RESULT NAME(PARAMETERS);`, after a line
    // `/// TOOLTIP` when there is one (the editor shows it as the function's tooltip).
    const char* result;      // the script type of the result
    const char* name;        // the name scripts call it by
    const char* parameters;  // the parameter list as the header declares it
    const char* tooltip;     // or null

    // The registration: the engine finds the function by this name when a script calls it.
    const char* registeredName;
    EngineAddress address;

    // Where the function stands among the families of families.h, for the tests that call
    // every form of each: the family's name and the form. Null and Form::Active for functions
    // of no family.
    const char* family;
    Form form;
};

// The table, walked in order.
struct ScriptFunctionTable {
    const ScriptFunction* first;
    std::size_t count;

    const ScriptFunction* begin() const { return first; }
    const ScriptFunction* end() const { return first + count; }
};

extern const ScriptFunctionTable kScriptFunctions;

}  // namespace quillet::host
