#include "engine_statements.h"

namespace quillet::run {

namespace {

const EngineStatementForm kForms[] = {
    {"SaveGameSlot", EngineStatement::SaveGameSlot, 1, 1},
    {"RestoreGameSlot", EngineStatement::RestoreGameSlot, 1, 0},
    {"RunGameAgain", EngineStatement::RunGameAgain, 0, 0},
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

std::string restore(plugin_host::PluginHost& host, int32_t slot) {
    const auto saved = host.savedGames.find(slot);
    if (saved == host.savedGames.end()) return "slot " + std::to_string(slot) + " holds no save";
    const auto& data = saved->second.pluginData;
    const std::string what = data ? "RESTOREGAME read " + pluginBytes(data)
                                  : "it holds no data of the plugin's, so no RESTOREGAME";
    host.restoreGame(slot);
    return "slot " + std::to_string(slot) + " restored: " + what;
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
