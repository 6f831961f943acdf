// Runs a script's checked calls against the started plugin, each engine-style through the
// plugin host, one line of output per call. A call's line is printed and flushed up to "-> "
// before the plugin runs, and its result follows when it returns: a crash then leaves the call
// it happened in as the last line. What the plugin hands to the engine's log during a call
// follows the call's line, a line each: "engine log [5]: TEXT" (Log, at the engine's level),
// "engine debug console: TEXT" (PrintDebugConsole). A call whose line cannot be written is not
// made.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plugin_host.h"
#include "script_program.h"

namespace quillet::run {

class ScriptRunner {
  public:
    // `runAgain` unloads the plugin and starts it again, for RunGameAgain (engine_statements.h).
    ScriptRunner(plugin_host::PluginHost& host, std::ostream& out,
                 std::function<bool(std::string&)> runAgain = {})
        : host_(host), out_(out), runAgain_(std::move(runAgain)) {}

    // Prints the AbortGame messages the engine has received since the last report.
    void reportAborts();
    // Prints the lines handed to the engine's log since the last report, and lets them go.
    void reportEngineLog();
    // Makes the call; `state` holds the variables it reads and the one it sets. False, with
    // no call made, when its line could not be written: no one sees the output any more.
    // Throws ScriptStopped, with no call made, for a member called on a null handle, where the
    // engine stops the game.
    bool call(const CheckedCall& call, ScriptState& state);

    // The log files the script named, in the order it first named them.
    const std::vector<std::string>& logFiles() const { return logFiles_; }

  private:
    void noteLogFile(const std::string& name);
    // Prints what the engine did with the plugin's objects since the last report: Dispose
    // calls, and what the real engine would report as errors.
    void reportObjects();
    // The call's slots and its arguments as shown; false when a member's object is null.
    bool slotsOf(const CheckedCall& checked, const ScriptState& state, std::vector<intptr_t>& slots,
                 std::vector<std::string>& shown) const;
    plugin_host::EngineResult invoke(const CheckedCall& checked,
                                     const std::vector<intptr_t>& slots);
    bool engineReadsText(const plugin_host::EngineResult& result) const;
    intptr_t sideValue(const CheckedSide& side, ScriptState& state);
    // Ends the call's line with the engine's message and throws ScriptStopped.
    [[noreturn]] void stopAtNull(const CheckedCall& checked);
    std::string describeHandle(intptr_t handle) const;
    // `variable` holds `handle` now, as the engine counts references: one more for the new
    // object, one fewer for the old (which the plugin disposes of when none is left).
    void keep(Variable& variable, intptr_t handle);
    void runEngineStatement(const CheckedCall& call, const std::vector<int32_t>& arguments,
                            ScriptState& state);
    void followObjects(EngineStatement statement, const std::vector<int32_t>& arguments,
                       ScriptState& state);

    plugin_host::PluginHost& host_;
    std::ostream& out_;
    std::function<bool(std::string&)> runAgain_;
    std::size_t abortsReported_ = 0;
    std::size_t objectCallsReported_ = 0;
    std::size_t objectErrorsReported_ = 0;
    bool anyCallShown_ = false;
    // By slot: the key of the object each handle variable held when the game was saved.
    std::map<int32_t, std::map<std::size_t, int32_t>> savedHandleKeys_;
    std::vector<std::string> logFiles_;
    std::set<std::string> logFilesNamed_;
};

}  // namespace quillet::run
