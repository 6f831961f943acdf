// Loading, starting and stopping the plugin, each while a crash would be reported as a crash in
// it (see crash_report.h).
//
// Which plugin library quillet-run loads: given a path, that file. Otherwise the one the engine
// loads for game data that lists "ags_quillet.dll", looked for in the engine's order: on Linux
// libags_quillet.so by its bare name (the system's library search, LD_LIBRARY_PATH included),
// then in the working folder, then beside quillet-run; on Windows AGS_Quillet.dll by the
// loader's own search, then in the working folder, then beside quillet-run.exe. The first that
// loads is taken, plugin or not.
#pragma once

#include <string>

#include "plugin_host.h"

namespace quillet::run {

extern const char* const kEngineLibraryName;

// Loads and starts the plugin in `host`: the library at `given`, or the engine's when `given`
// is empty. `path` is then what it was loaded as. False with `error` set when no library
// loads or the one that does is no plugin.
bool startPlugin(plugin_host::PluginHost& host, const std::string& given, std::string& path,
                 std::string& error);

// The editor's shutdown, then the library unloaded as the engine does at exit.
void stopPlugin(plugin_host::PluginHost& host);

}  // namespace quillet::run
