// The script header the editor offers to game scripts: the constants, then a declaration for
// each script function of the table (script_functions.h), every line ending in CR LF.
#pragma once

namespace quillet::host {

// One text at one address for the module's whole life, so that the editor can be handed the
// same pointer when the header is registered and when it is taken back.
const char* scriptHeader();

}  // namespace quillet::host
