// Checks parsed statements against the plugin's header and its registrations: names,
// constants, variables, the number and the types of arguments.
#pragma once

#include <vector>

#include "header_declarations.h"
#include "plugin_host.h"
#include "script_parser.h"
#include "script_program.h"

namespace quillet::run {

// Throws ScriptError at the first fault; makes no call.
Program checkScript(const std::vector<Statement>& statements, const HeaderDeclarations& header,
                    const plugin_host::PluginHost& host);

}  // namespace quillet::run
