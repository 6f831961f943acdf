// quillet-run: loads the plugin as the editor and the engine do, then runs a script of
// AGS-style calls against it, or shows its script header or About text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "about_text.h"
#include "command_line.h"
#include "header_declarations.h"
#include "log_listing.h"
#include "plugin_host.h"
#include "script_checker.h"
#include "script_lexer.h"
#include "script_parser.h"
#include "script_runner.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace quillet;
using namespace quillet::run;

constexpr int kFailure = 2;

int fail(const std::string& message) {
    std::cerr << "quillet-run: " << message << "\n";
    return kFailure;
}

bool readScript(const std::string& name, std::string& text) {
    std::ostringstream content;
    if (name == "-") {
        content << std::cin.rdbuf();
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in) return false;
        content << in.rdbuf();
    }
    text = content.str();
    return true;
}

// The header exactly as registered: its CR LF line ends included.
int writeHeader(const char* header, const std::optional<std::string>& file) {
    const std::size_t size = std::strlen(header);
    if (!file) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        std::fwrite(header, 1, size, stdout);
        return std::fflush(stdout) == 0 ? 0 : fail("cannot write the header to stdout");
    }
    std::ofstream out(*file, std::ios::binary);
    out.write(header, static_cast<std::streamsize>(size));
    out.close();
    return out ? 0 : fail("cannot write " + *file);
}

int runScript(plugin_host::PluginHost& host, const Options& options, const std::string& source) {
    HeaderDeclarations header;
    std::string error;
    if (!parseHeader(host.header(), header, error)) {
        host.stop();
        return fail("the plugin's script header, " + error);
    }
    Program program;
    try {
        program = checkScript(parseScript(lexScript(source)), header, host);
    } catch (const ScriptError& scriptError) {
        host.stop();
        const std::string name = options.script == "-" ? "<stdin>" : options.script;
        std::cerr << name << ":" << scriptError.position.line << ":" << scriptError.position.column
                  << ": error: " << scriptError.what() << "\n";
        return kFailure;
    }
    ScriptRunner runner(host, std::cout);
    runner.reportAborts();
    runner.run(program);
    // As the engine leaves: the library goes, and the loggers still open write their stop
    // markers, before the files are shown.
    host.stop();
    runner.reportAborts();
    if (options.showLogs) showLogFiles(runner.logFiles(), std::cout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        std::cerr << "quillet-run: " << error << "\n" << kUsage;
        return kFailure;
    }
    if (options.mode == Options::Mode::Help) {
        std::cout << kUsage;
        return 0;
    }
    std::string source;
    if (options.mode == Options::Mode::Script && !readScript(options.script, source)) {
        return fail("cannot read " + options.script + ": " + std::strerror(errno));
    }

    const std::string path =
        options.pluginPath.empty() ? plugin_host::defaultPluginPath() : options.pluginPath;
    plugin_host::PluginHost host;
    if (!host.start(path, error)) return fail("cannot load the plugin: " + error);
    if (!host.header()) {
        host.stop();
        return fail(path + " registered no script header");
    }

    switch (options.mode) {
        case Options::Mode::Header: {
            const int result = writeHeader(host.header(), options.headerFile);
            host.stop();
            return result;
        }
        case Options::Mode::About: {
            std::string text;
            const bool found = aboutText(host, text);
            host.stop();
            if (!found) return fail(path + " has no AGS_EditorProperties");
            std::cout << text;
            return 0;
        }
        default:
            return runScript(host, options, source);
    }
}
