// The script header the editor offers to game scripts: the constants, then a declaration for
// each script function of the table (script_functions.h), then the Logger type's block with a
// line for each member, every line ending in CR LF.
#pragma once

#include <cstddef>

#include "host/script_functions.h"

namespace quillet::host {

// Writes the header of `functions` into `out`, NUL-terminated, and answers its length. A
// header longer than `capacity` stops at the last whole line that fits, never past the end.
// With no members, no type block.
std::size_t composeScriptHeader(const ScriptFunctionTable& functions, char* out,
                                std::size_t capacity,
                                const ScriptMemberTable& members = {nullptr, 0});

// One text at one address for the module's whole life, so that the editor can be handed the
// same pointer when the header is registered and when it is taken back.
const char* scriptHeader();

}  // namespace quillet::host
