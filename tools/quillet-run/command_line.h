// quillet-run's command line.
#pragma once

#include <optional>
#include <string>

namespace quillet::run {

struct Options {
    enum class Mode { Script, Header, About, Help };
    Mode mode = Mode::Script;
    std::string pluginPath;  // empty: the default plugin
    bool showLogs = false;
    std::string script;                     // "-" for standard input
    std::optional<std::string> headerFile;  // --header FILE; none: stdout
};

extern const char* const kUsage;

// False with `error` set when the command line makes no sense.
bool parseCommandLine(int argc, char** argv, Options& options, std::string& error);

}  // namespace quillet::run
