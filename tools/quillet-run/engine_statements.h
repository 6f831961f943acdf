// Statements a script gives the stand-in engine itself rather than the plugin: the engine's own
// SaveGameSlot and RestoreGameSlot, which send the plugin the events of a save and a restore
// (and after a restore the room-entered event of the room saved, as the engine does), and
// ChangeRoom, which sends the room-entered event; and quillet-run's own: RunGameAgain, which
// plays the player quitting and starting the game again: the plugin is unloaded, as at every
// quit, and loaded and started afresh, while the saved slots stay (as saves stay on the
// player's disk) and so do the script's variables; CutGameSlot and FlipGameSlotByte, which
// damage the plugin's part of a slot as a disk or a player's editing may: cut short, or a byte
// changed; DropGameSlotData, which takes the plugin's part out of a slot, as in a save made
// before the game used the plugin, which the engine restores without RESTOREGAME; and
// NextFrame and NextFrame(N), which play the engine drawing one frame or N, sending the
// end-of-frame event after each.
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
    DropGameSlotData,
    ChangeRoom,
    NextFrame,
};

struct EngineStatementForm {
    const char* name;
    EngineStatement statement;
    std::size_t intArguments;      // the first ones, ints
    std::size_t textArguments;     // optional texts after them (SaveGameSlot's description)
    std::size_t optionalInts = 0;  // optional ints after the first ones (NextFrame's count)
};

// The rooms the engine's ChangeRoom accepts, and the most frames one NextFrame draws (over four
// hours of a game at 60 frames a second), so that a script's run stays short.
constexpr int32_t kLastRoom = 299;
constexpr int32_t kMostFramesAtOnce = 1'000'000;

// The form of the engine statement called `name`, or nullptr when there is none.
const EngineStatementForm* engineStatement(const std::string& name);

// Runs `statement` on `host` with its int arguments, and answers what happened, for the line
// after "-> ". `runAgain` unloads and starts the plugin again, answering false and why when it
// cannot start it.
std::string runEngineStatement(EngineStatement statement, const std::vector<int32_t>& arguments,
                               plugin_host::PluginHost& host,
                               const std::function<bool(std::string&)>& runAgain);

}  // namespace quillet::run
