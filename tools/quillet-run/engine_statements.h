// Statements a script gives the stand-in engine itself rather than the plugin: the engine's own
// SaveGameSlot and RestoreGameSlot, which send the plugin the events of a save and a restore,
// and RunGameAgain, quillet-run's own, which plays the player quitting and starting the game
// again: the plugin is unloaded, as at every quit, and loaded and started afresh, while the
// saved slots stay (as saves stay on the player's disk) and so do the script's variables.
// CutGameSlot and FlipGameSlotByte, quillet-run's own too, damage the plugin's part of a slot
// as a disk or a player's editing may: cut short, or a byte changed.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace quillet::run {

enum class EngineStatement {
    None,
    SaveGameSlot,
    RestoreGameSlot,
    RunGameAgain,
    CutGameSlot,
    FlipGameSlotByte,
};

struct EngineStatementForm {
    const char* name;
    EngineStatement statement;
    std::size_t intArguments;   // the first ones, ints
    std::size_t textArguments;  // optional texts after them (SaveGameSlot's description)
};

// The form of the engine statement called `name`, or nullptr when there is none.
const EngineStatementForm* engineStatement(const std::string& name);

// Runs `statement` on `host` with its int arguments, and answers what happened, for the line
// after "-> ". `runAgain` unloads and starts the plugin again, answering false and why when it
// cannot start it.
std::string runEngineStatement(EngineStatement statement, const std::vector<int32_t>& arguments,
                               plugin_host::PluginHost& host,
                               const std::function<bool(std::string&)>& runAgain);

}  // namespace quillet::run
