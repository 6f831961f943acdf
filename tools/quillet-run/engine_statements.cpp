#include "engine_statements.h"

#include <optional>

namespace quillet::run {

namespace {

const EngineStatementForm kForms[] = {
    {"SaveGameSlot", EngineStatement::SaveGameSlot, 1, 1},
    {"RestoreGameSlot", EngineStatement::RestoreGameSlot, 1, 0},
    {"RunGameAgain", EngineStatement::RunGameAgain, 0, 0},
    {"ChangeRoom", EngineStatement::ChangeRoom, 1, 0},
    {"NextFrame", EngineStatement::NextFrame, 0, 0, 1},
};

std::string pluginBytes(const std::optional<std::vector<unsigned char>>& data) {
    if (!data) return "no data of the plugin's";
    return std::to_string(data->size()) + " bytes of the plugin's";
}

std::string save(plugin_host::PluginHost& host, int32_t slot) {
    host.saveGame(slot);
    return "slot " + std::to_string(slot) + " saved, with " +
           pluginBytes(host.savedGames[slot].pluginData);
}

// Whether the plugin is told of `event`: the engine sends only the events asked for.
std::string toldOf(const plugin_host::PluginHost& host, int32_t event) {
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
    host.restoreGame(slot);
    return "slot " + std::to_string(slot) + " restored: " + what;
}

std::string changeRoom(plugin_host::PluginHost& host, int32_t room) {
    if (room < 0 || room > kLastRoom) {
        return "no room entered: the engine takes rooms 0 to " + std::to_string(kLastRoom) +
               " and stops the game at another";
    }
    host.enterRoom(room);
    return "room " + std::to_string(room) + " entered" +
           toldOf(host, plugin_host::kEventRoomEntered);
}

std::string nextFrames(plugin_host::PluginHost& host, int32_t frames) {
    if (frames < 0 || frames > kMostFramesAtOnce) {
        return "no frame drawn: NextFrame draws 0 to " + std::to_string(kMostFramesAtOnce) +
               " frames at a time";
    }
    host.drawFrames(static_cast<uint64_t>(frames));
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " drawn, " +
           std::to_string(host.engine.framesDrawn) + " since the game started" +
           toldOf(host, plugin_host::kEventFrameDrawn);
}

}  // namespace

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
            return nextFrames(host, arguments.empty() ? 1 : arguments.at(0));
        case EngineStatement::RunGameAgain: {
            std::string error;
            if (!runAgain(error)) return "the plugin did not start again: " + error;
            return "the game quit (the plugin unloaded) and started again (the plugin loaded)";
        }
        case EngineStatement::None:
            break;
    }
    return "";
}

}  // namespace quillet::run
