// The stand-in engine a script runs against, as the command line sets it: its interface
// version, and the folders its location tokens ("$SAVEGAMEDIR$/game.log") lead to.
#pragma once

#include <string>

#include "command_line.h"
#include "fake_engine.h"

namespace quillet::run {

void setUpEngine(plugin_host::FakeEngine& engine, const Options& options);

// The line a run that concerns the tokens begins with: the engine's version and where each
// token leads, or that this engine resolves none.
std::string describeEngine(const Options& options);

// Where a log file the script named lies: where the engine resolves it to, when it resolves.
std::string logFilePath(const Options& options, const std::string& name);

}  // namespace quillet::run
