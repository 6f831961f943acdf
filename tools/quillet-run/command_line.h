// quillet-run's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_paths.h"
#include "engine_version.h"

namespace quillet::run {

struct Options {
    enum class Mode { Script, Header, About, Help };
    Mode mode = Mode::Script;
    std::string pluginPath;  // empty: the default plugin
    // --with-plugin PATH, each: other plugins the game lists, loaded after it.
    std::vector<std::string> otherPlugins;
    bool showLogs = false;
    std::string script;                     // "-" for standard input
    std::optional<std::string> headerFile;  // --header FILE; none: stdout
    // The stand-in engine: its version (an interface, or a release) and the folders its
    // location tokens stand for; whether the command line set any of them.
    plugin_host::EngineVersion engineVersion;
    plugin_host::GameFolders folders;
    bool engineChosen = false;
};

extern const char* const kUsage;

// False with `error` set when the command line makes no sense.
bool parseCommandLine(int argc, char** argv, Options& options, std::string& error);

}  // namespace quillet::run
