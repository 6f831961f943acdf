/*
 * Carries out the script statements that act on the engine's side and answers each with the text
 * for its output line. engineStatement looks a name up in a table that gives its argument counts;
 * runEngineStatement then hands the ints to that statement's helper, or calls the caller's
 * runAgain. The helpers share the host's savedGames: what a save leaves in a slot, cut, flip and
 * drop change in place, and a later restore finds it so. A refused argument or an empty slot is no
 * error here: it only gets a different answer.
 */
#include "engine_statements.h"

#include <optional>

namespace quillet::run {

namespace {

// The numbers are the required ints, the optional texts and the optional ints: 1, 1 takes
// SaveGameSlot(3) or SaveGameSlot(3, "text"), and 0, 0, 1 takes NextFrame alone or NextFrame(5).
// runEngineStatement reads its arguments by these counts: with a row that asks for fewer ints than
// its case reads, at() throws.
const EngineStatementForm kForms[] = {
    {"SaveGameSlot", EngineStatement::SaveGameSlot, 1, 1},
    {"RestoreGameSlot", EngineStatement::RestoreGameSlot, 1, 0},
    {"RunGameAgain", EngineStatement::RunGameAgain, 0, 0},
    {"CutGameSlot", EngineStatement::CutGameSlot, 2, 0},
    {"FlipGameSlotByte", EngineStatement::FlipGameSlotByte, 2, 0},
    {"DropGameSlotData", EngineStatement::DropGameSlotData, 1, 0},
    {"ChangeRoom", EngineStatement::ChangeRoom, 1, 0},
    {"NextFrame", EngineStatement::NextFrame, 0, 0, 1},
};

// No data and empty data are told apart: an empty vector reads as "0 bytes of the plugin's".
std::string pluginBytes(const std::optional<std::vector<unsigned char>>& data) {
    if (!data) return "no data of the plugin's";
    return std::to_string(data->size()) + " bytes of the plugin's";
}

std::string save(plugin_host::PluginHost& host, int32_t slot) {
    // Saving comes first, so that the size told below is that of the data this save left in the
    // slot.
    host.saveGame(slot);
    return "slot " + std::to_string(slot) + " saved, with " +
           pluginBytes(host.savedGames[slot].pluginData);
}

// Whether the plugin is told of `event`: the engine sends only the events asked for.
std::string toldOf(const plugin_host::PluginHost& host, int32_t event) {
    // The events are bits of one number, so a bit in common with `event` means that the plugin
    // asked for it, and nothing is added.
    return host.engine.requestedEvents() & event ? "" : " (the plugin did not ask to be told)";
}

std::string restore(plugin_host::PluginHost& host, int32_t slot) {
    const auto saved = host.savedGames.find(slot);
    if (saved == host.savedGames.end()) return "slot " + std::to_string(slot) + " holds no save";
    const auto& data = saved->second.pluginData;
    std::string what = data ? "RESTOREGAME read " + pluginBytes(data)
                            : "it holds no data of the plugin's, so no RESTOREGAME";
    if (const std::optional<int32_t> room = saved->second.room) {
        what += "; room " + std::to_string(*room) + " entered" +
                toldOf(host, plugin_host::kEventRoomEntered);
    }
    // The answer is put together before this call, so that `saved` and `data`, which point into
    // savedGames, are not used once the restore has begun.
    host.restoreGame(slot);
    return "slot " + std::to_string(slot) + " restored: " + what;
}

std::string changeRoom(plugin_host::PluginHost& host, int32_t room) {
    // Refused before the host hears of it, so the script goes on where the engine would stop the
    // game: 299 is entered, 300 and -1 are not.
    if (room < 0 || room > kLastRoom) {
        return "no room entered: the engine takes rooms 0 to " + std::to_string(kLastRoom) +
               " and stops the game at another";
    }
    host.enterRoom(room);
    return "room " + std::to_string(room) + " entered" +
           toldOf(host, plugin_host::kEventRoomEntered);
}

std::string nextFrames(plugin_host::PluginHost& host, int32_t frames) {
    // Without this check the cast below would turn -1 into 18446744073709551615 frames. 0 passes,
    // and is answered with "0 frames drawn".
    if (frames < 0 || frames > kMostFramesAtOnce) {
        return "no frame drawn: NextFrame draws 0 to " + std::to_string(kMostFramesAtOnce) +
               " frames at a time";
    }
    host.drawFrames(static_cast<uint64_t>(frames));
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " drawn, " +
           std::to_string(host.engine.framesDrawn) + " since the game started" +
           toldOf(host, plugin_host::kEventFrameDrawn);
}

// The plugin's bytes in `slot`, or null with `why` saying there are none.
std::vector<unsigned char>* pluginBytesOf(plugin_host::PluginHost& host, int32_t slot,
                                          std::string& why) {
    const auto saved = host.savedGames.find(slot);
    // Set on success too: the callers begin their answer with "slot 3" and add what they did, or
    // return it as it is once a reason has been appended.
    why = "slot " + std::to_string(slot);
    if (saved == host.savedGames.end()) {
        why += " holds no save";
        return nullptr;
    }
    auto& data = saved->second.pluginData;
    if (!data) {
        why += " holds no data of the plugin's";
        return nullptr;
    }
    // This is the vector inside the save, not a copy, so a change through it changes the slot. It
    // is valid until the data is reset or the slot erased.
    return &*data;
}

// Keeps the first `kept` bytes of the plugin's data in `slot`.
std::string cut(plugin_host::PluginHost& host, int32_t slot, int32_t kept) {
    std::string outcome;
    std::vector<unsigned char>* bytes = pluginBytesOf(host, slot, outcome);
    if (!bytes) return outcome;
    const std::size_t had = bytes->size();
    // The sign is tested before the cast, which would make a huge size of -1. Of 12 bytes, 0 to 11
    // can be kept; a larger number would make resize add zeros. Keeping 0 leaves empty data, which
    // differs from the absent data drop leaves.
    if (kept < 0 || static_cast<std::size_t>(kept) >= had) {
        return outcome + ": its " + std::to_string(had) + " bytes of the plugin's are not cut to " +
               std::to_string(kept);
    }
    bytes->resize(static_cast<std::size_t>(kept));
    return outcome + ": its " + std::to_string(had) + " bytes of the plugin's cut to " +
           std::to_string(kept);
}

// Turns every bit of byte `at` (from 0) of the plugin's data in `slot`.
std::string flip(plugin_host::PluginHost& host, int32_t slot, int32_t at) {
    std::string outcome;
    std::vector<unsigned char>* bytes = pluginBytesOf(host, slot, outcome);
    if (!bytes) return outcome;
    const std::string of = " of its " + std::to_string(bytes->size()) + " bytes of the plugin's";
    if (at < 0 || static_cast<std::size_t>(at) >= bytes->size()) {
        return outcome + ": no byte " + std::to_string(at) + of;
    }
    unsigned char& byte = (*bytes)[static_cast<std::size_t>(at)];
    // The ~ works on an int, so the cast brings the result back to a byte: 0x0F becomes 0xF0. A
    // second flip of the same byte restores it.
    byte = static_cast<unsigned char>(~byte);
    return outcome + ": byte " + std::to_string(at) + of + " flipped";
}

// Takes the plugin's data out of `slot`: a save that holds none, as one made before the game
// used the plugin.
std::string drop(plugin_host::PluginHost& host, int32_t slot) {
    std::string outcome;
    std::vector<unsigned char>* bytes = pluginBytesOf(host, slot, outcome);
    if (!bytes) return outcome;
    // Taken before the reset, which destroys the vector `bytes` points to. The slot itself stays,
    // so a restore still finds a save there, without data of the plugin's.
    const std::size_t had = bytes->size();
    host.savedGames[slot].pluginData.reset();
    return outcome + ": its " + std::to_string(had) +
           " bytes of the plugin's dropped, as in a save made before the game used it";
}

}  // namespace

// The name must match exactly, case included. The pointer leads into the constant table, so it
// stays valid for the whole run.
const EngineStatementForm* engineStatement(const std::string& name) {
    for (const EngineStatementForm& form : kForms) {
        if (name == form.name) return &form;
    }
    return nullptr;
}

std::string runEngineStatement(EngineStatement statement, const std::vector<int32_t>& arguments,
                               plugin_host::PluginHost& host,
                               const std::function<bool(std::string&)>& runAgain) {
    switch (statement) {
        case EngineStatement::SaveGameSlot:
            return save(host, arguments.at(0));
        case EngineStatement::RestoreGameSlot:
            return restore(host, arguments.at(0));
        case EngineStatement::ChangeRoom:
            return changeRoom(host, arguments.at(0));
        case EngineStatement::NextFrame:
            // The count is this statement's optional int: left out, one frame is drawn.
            return nextFrames(host, arguments.empty() ? 1 : arguments.at(0));
        case EngineStatement::RunGameAgain: {
            std::string error;
            if (!runAgain(error)) return "the plugin did not start again: " + error;
            return "the game quit (the plugin unloaded) and started again (the plugin loaded)";
        }
        case EngineStatement::CutGameSlot:
            return cut(host, arguments.at(0), arguments.at(1));
        case EngineStatement::FlipGameSlotByte:
            return flip(host, arguments.at(0), arguments.at(1));
        case EngineStatement::DropGameSlotData:
            return drop(host, arguments.at(0));
        case EngineStatement::None:
            break;
    }
    return "";
}

}  // namespace quillet::run
