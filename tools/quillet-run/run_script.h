// A script run: every statement checked against the plugin's header before any call, then the
// calls made in order, one line of output each; the plugin stopped as the engine stops it at
// exit (its loggers write their stop markers) and, with --show-logs, the log files shown. Each
// pass reads the script one statement at a time.
#pragma once

#include <string>

#include "command_line.h"
#include "plugin_host.h"
#include "script_source.h"

namespace quillet::run {

// The script as error messages name it.
std::string scriptDisplayName(const Options& options);

// Stops the plugin before it returns; gives the exit code.
int runScript(plugin_host::PluginHost& host, const Options& options, ScriptSource& source);

}  // namespace quillet::run
