// How quillet-run shows a call: as written, each argument with its value where the script
// does not spell it out, and the result as the engine reads it, e.g.
//   int id = createLogger("game.log", LOG_OVERWRITE=0) -> 1
//   log(LOG_LEVEL_DEBUG=0, "dropped") -> -7 LOG_LEVEL_IGNORED
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "script_program.h"

namespace quillet::run {

// The text in double quotes, with C escapes for quotes, backslashes and control bytes.
std::string quoteText(const std::string& text);

// `intValue` is the value of an Int argument; the others carry their own.
std::string describeArgument(const CheckedArgument& argument, int32_t intValue,
                             const std::vector<Variable>& variables);

// `text` is the result's text when it is one, as the runner read it.
std::string describeResult(ResultKind kind, plugin_host::EngineResult result,
                           const std::optional<std::string>& text,
                           const std::map<int32_t, std::string>& codeNames);

// A line the plugin handed to the engine's log: "engine log [5]: TEXT" from Log,
// "engine debug console: TEXT" from PrintDebugConsole.
std::string describeEngineLine(const plugin_host::EngineLogLine& line);

}  // namespace quillet::run
