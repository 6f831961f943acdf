// quillet-run: loads the plugin as the editor and the engine do, then runs a script of
// AGS-style calls against it, or shows its script header or About text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "about_text.h"
#include "command_line.h"
#include "crash_report.h"
#include "exit_status.h"
#include "output_status.h"
#include "plugin_host.h"
#include "plugin_loading.h"
#include "run_script.h"
#include "script_source.h"
#include "stand_in_engine.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

using namespace quillet;
using namespace quillet::run;

// The header exactly as registered: its CR LF line ends included.
int writeHeader(const char* header, const std::optional<std::string>& file) {
    const std::size_t size = std::strlen(header);
    if (!file) {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // Checked at once, while the write's error holds; said as the tool exits.
        std::cout.write(header, static_cast<std::streamsize>(size));
        outputWritten(std::cout);
        return kExitRan;
    }
    std::ofstream out(*file, std::ios::binary);
    out.write(header, static_cast<std::streamsize>(size));
    out.close();
    return out ? kExitRan : fail("cannot write " + *file);
}

int showAbout(plugin_host::PluginHost& host, const std::string& path) {
    std::string text;
    bool found;
    {
        const CrashContext about(std::cout, "AGS_EditorProperties -> ");
        found = aboutText(host, text);
    }
    stopPlugin(host);
    if (!found) return fail(path + " has no AGS_EditorProperties");
    std::cout << text;
    return kExitRan;
}

int runTool(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        std::cerr << "quillet-run: " << error << "\n" << kUsage;
        return kExitFailed;
    }
    if (options.mode == Options::Mode::Help) {
        std::cout << kUsage;
        return kExitRan;
    }
    // Before the plugin starts, so that a crash handler it installs finds ours to hand on to.
    installCrashHandlers();
    ignoreBrokenPipes();

    ScriptSource source;
    if (options.mode == Options::Mode::Script && !source.open(options.script, error)) {
        return fail("cannot read " + scriptDisplayName(options) + ": " + error);
    }
    plugin_host::PluginHost host(options.engineVersion);
    host.companionPaths = options.otherPlugins;
    setUpEngine(host.engine, options);
    std::string path;
    if (!startPlugin(host, options.pluginPath, path, error)) {
        return fail("cannot load the plugin: " + error);
    }
    if (!host.header()) {
        stopPlugin(host);
        return fail(path + " registered no script header");
    }

    switch (options.mode) {
        case Options::Mode::Header: {
            const int result = writeHeader(host.header(), options.headerFile);
            stopPlugin(host);
            return result;
        }
        case Options::Mode::About:
            return showAbout(host, path);
        default:
            return runScript(host, options, source);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return finishOutput(runTool(argc, argv));
}
