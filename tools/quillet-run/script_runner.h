// Runs a checked script against the started plugin: each call engine-style through the
// plugin host, one line of output per call.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "script_program.h"

namespace quillet::run {

class ScriptRunner {
  public:
    ScriptRunner(const plugin_host::PluginHost& host, std::ostream& out) : host_(host), out_(out) {}

    // Prints the AbortGame messages the engine has received since the last report.
    void reportAborts();
    void run(Program& program);

    // The log files the script named, in the order it first named them.
    const std::vector<std::string>& logFiles() const { return logFiles_; }

  private:
    void call(Program& program, const CheckedCall& call);
    void noteLogFile(const std::string& name);

    const plugin_host::PluginHost& host_;
    std::ostream& out_;
    std::size_t abortsReported_ = 0;
    bool anyCallShown_ = false;
    std::vector<std::string> logFiles_;
};

}  // namespace quillet::run
