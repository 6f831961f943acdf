#include "run_script.h"

#include <functional>
#include <iostream>
#include <optional>

#include "exit_status.h"
#include "header_declarations.h"
#include "log_listing.h"
#include "plugin_loading.h"
#include "script_checker.h"
#include "script_parser.h"
#include "script_runner.h"
#include "stand_in_engine.h"

namespace quillet::run {

namespace {

// False to stop the pass there.
using CallUse = std::function<bool(const CheckedCall&, ScriptState&)>;

// One pass over the script: each statement read, checked and handed to `use` as it comes.
// Throws ScriptError at the first fault. False when `use` stopped it.
bool eachCall(ScriptSource& source, const HeaderDeclarations& header,
              const plugin_host::PluginHost& host, const CallUse& use,
              const WarningSink& warn = {}) {
    StatementReader reader(source);
    ScriptChecker checker(header, host, warn);
    Statement statement;
    while (reader.next(statement)) {
        if (!use(checker.check(statement), checker.state())) return false;
    }
    return true;
}

// "FILE:LINE:COLUMN: ", as compilers point into a file.
std::string place(const Options& options, Position position) {
    const std::string name = options.script == "-" ? "<stdin>" : options.script;
    return name + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) +
           ": ";
}

int scriptError(const Options& options, const ScriptError& error, const char* note = "") {
    std::cerr << place(options, error.position) << "error: " << error.what() << note << "\n";
    return kExitFailed;
}

int readError(const Options& options, const std::string& error) {
    return fail("cannot read " + scriptDisplayName(options) + ": " + error);
}

}  // namespace

std::string scriptDisplayName(const Options& options) {
    return options.script == "-" ? "standard input" : options.script;
}

int runScript(plugin_host::PluginHost& host, const Options& options, ScriptSource& source) {
    HeaderDeclarations header;
    std::string error;
    if (!parseHeader(host.header(), header, error)) {
        stopPlugin(host);
        return fail("the plugin's script header, " + error);
    }

    bool namesLocation = false;
    try {
        eachCall(
            source, header, host,
            [&namesLocation](const CheckedCall& call, ScriptState&) {
                for (const CheckedArgument& argument : call.arguments) {
                    if (argument.kind == CheckedArgument::Kind::Text &&
                        !plugin_host::locationTokenOf(argument.text).empty()) {
                        namesLocation = true;
                    }
                }
                return true;
            },
            [&options](Position position, const std::string& warning) {
                std::cerr << place(options, position) << "warning: " << warning << "\n";
            });
    } catch (const ScriptError& fault) {
        stopPlugin(host);
        // A read that failed ends the script early, which may look like a fault in it.
        if (!source.readError().empty()) return readError(options, source.readError());
        return scriptError(options, fault);
    }
    if (!source.readError().empty() || !source.rewind(error)) {
        stopPlugin(host);
        return readError(options, source.readError().empty() ? error : source.readError());
    }

    if (namesLocation || options.engineChosen) std::cout << describeEngine(options) << "\n\n";
    ScriptRunner runner(host, std::cout, [&host, &options](std::string& why) {
        stopPlugin(host);
        std::string path;
        return startPlugin(host, options.pluginPath, path, why);
    });
    runner.reportAborts();
    bool ranAll = false;
    std::optional<ScriptStopped> stopped;
    try {
        ranAll =
            eachCall(source, header, host, [&runner](const CheckedCall& call, ScriptState& state) {
                return runner.call(call, state);
            });
    } catch (const ScriptStopped& stop) {
        // The game ends there, as the engine ends it: the plugin unloaded, the logs shown.
        std::cout.flush();
        stopped = stop;
        ranAll = true;
    } catch (const ScriptError& fault) {
        // The second pass reads what the first one checked: only a script file that changed
        // in between gets here.
        std::cout.flush();
        stopPlugin(host);
        return scriptError(options, fault, " (the script changed while it ran)");
    }
    stopPlugin(host);
    // The output failed: main says so as it exits, the rest would not be seen.
    if (!ranAll) return kExitFailed;
    runner.reportEngineLog();
    runner.reportAborts();
    if (!source.readError().empty()) return readError(options, source.readError());
    if (options.showLogs) {
        showLogFiles(
            runner.logFiles(),
            [&options](const std::string& name) { return logFilePath(options, name); }, std::cout);
    }
    if (stopped) {
        std::cout.flush();
        return scriptError(options, *stopped);
    }
    return kExitRan;
}

}  // namespace quillet::run
