// The script functions the module offers: one table, in the order of the script header, from
// which the engine's registrations, the header's declarations and the tests' view of every
// form are all taken. Its length is the table's own (script_functions.cpp).
#pragma once

#include <cstddef>

#include "registry/forms.h"

namespace quillet::host {

// Gives a function as the engine calls it.
using EngineAddress = void* (*)();

// The tables hold functions that give each address rather than the addresses: a cast to
// void* cannot be made while compiling, and the tables must be constant, never a constructor.
template <auto EngineFunction>
void* addressOf() {
    return reinterpret_cast<void*>(EngineFunction);
}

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

// A member of the Logger type (logger_type.h): one line of the header's `builtin managed struct
// Logger` block, which follows the imports, and what the engine calls for it. A member
// receives the object's address as its first argument unless it is static.
struct ScriptMember {
    const char* declaration;  // the line, after `import ` and without its `;`
    const char* tooltip;      // the `///` line above it
    // `Logger::Name` for a method, `Logger::get_Name` for an attribute.
    const char* registeredName;
    EngineAddress address;
    // `Logger::set_Name` for an attribute a script may set, else null.
    const char* setterName;
    EngineAddress setter;
};

// A table, walked in order.
template <class Row>
struct RowTable {
    const Row* first;
    std::size_t count;

    const Row* begin() const { return first; }
    const Row* end() const { return first + count; }
};
using ScriptFunctionTable = RowTable<ScriptFunction>;
using ScriptMemberTable = RowTable<ScriptMember>;

extern const ScriptFunctionTable kScriptFunctions;
// The Logger type's members (logger_members.cpp), in the order of the header's block.
extern const ScriptMemberTable kLoggerMembers;

// The name a script compiler gives the import of a variadic member of kLoggerMembers: its
// registered name, '^' and 100 plus the count of its fixed parameters, read off its
// declaration ("Logger::Warn^101" for `int Warn(const string format, ...)`). Engines before
// AGS 3.6.2.4 strip only a suffix of one or two digits when they look an import up, so such a
// member is registered under this name as well; later engines find either. Null for a member
// that is not variadic. The text stays while the module is loaded, as an engine may keep it.
const char* variadicImportName(const ScriptMember& member);

}  // namespace quillet::host
