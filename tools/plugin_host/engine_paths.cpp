/*
 * Replaces a location token at the start of a path with its folder, using one table for both
 * public functions so that they agree on the tokens.
 */
#include "engine_paths.h"

namespace quillet::plugin_host {

namespace {

struct Location {
    const char* token;
    // A pointer to member, so one table serves whichever GameFolders is passed.
    std::string GameFolders::*folder;
};

const Location kLocations[] = {
    {"$SAVEGAMEDIR$", &GameFolders::saves},
    {"$APPDATADIR$", &GameFolders::appData},
    {"$INSTALLDIR$", &GameFolders::install},
};

const Location* locationOf(const std::string& path) {
    for (const Location& location : kLocations) {
        if (path.rfind(location.token, 0) == 0) return &location;
    }
    return nullptr;
}

}  // namespace

std::string locationTokenOf(const std::string& path) {
    const Location* location = locationOf(path);
    return location ? location->token : "";
}

std::string resolveAsEngine(const GameFolders& folders, const std::string& scriptPath) {
    const Location* location = locationOf(scriptPath);
    if (!location) return scriptPath;
    std::string rest = scriptPath.substr(std::string(location->token).size());
    // With the default folders, $SAVEGAMEDIR$//a.txt becomes saves/a.txt; a bare token leaves
    // nothing to erase and gives saves/.
    rest.erase(0, rest.find_first_not_of("/\\"));
    return folders.*(location->folder) + "/" + rest;
}

}  // namespace quillet::plugin_host
