#include "engine_paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// What the engine's lookup of an empty name in `folder` finds: it matches each name against
// the folder's entries without regard to case, and an empty one matches an entry, here the
// first by name. None in an empty or missing folder.
std::string entryMatchingNothing(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string first;
    for (fs::directory_iterator entry(fs::u8path(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().u8string();
        if (first.empty() || name < first) first = name;
    }
    return first;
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
    rest.erase(0, rest.find_first_not_of("/\\"));
    // As the engine resolves for reading: separators at the end go, and nothing after the
    // token finds a file already in the location's folder.
    while (!rest.empty() && isSeparator(rest.back())) rest.pop_back();
    const std::string& folder = folders.*(location->folder);
    if (rest.empty()) rest = entryMatchingNothing(folder);
    return folder + "/" + rest;
}

}  // namespace quillet::plugin_host
