// How the engine turns a script's path into a real one (its ResolveFilePath, interface 27 on),
// for the stand-in engine: a location token at the start of the path becomes the folder it
// stands for, and any other path is left as it is (a relative one is the game folder's, which
// for the stand-in is the working folder). Written out here from the engine's side, not taken
// from the plugin, so that a token the plugin gets wrong shows.
#pragma once

#include <cstdint>
#include <string>

namespace quillet::plugin_host {

// The first interface version whose engines have ResolveFilePath.
constexpr int32_t kResolveFilePathSince = 27;

// The folders the tokens stand for: by default inside the working folder.
struct GameFolders {
    std::string saves = "saves";      // $SAVEGAMEDIR$, the player's saves folder
    std::string appData = "appdata";  // $APPDATADIR$, the folder all the machine's players share
    std::string install = ".";        // $INSTALLDIR$, the game's own folder
};

// The token `path` begins with, or an empty text.
std::string locationTokenOf(const std::string& path);

// The real path of `scriptPath`: a token's folder, then what follows the token after one '/'
// (however many separators followed it), without the separators it ends in; any other path as
// it is. As in the real engine, whose lookup of an empty name matches a folder's entry, a token
// with nothing after it but separators leads to a file the folder holds, when it holds one.
std::string resolveAsEngine(const GameFolders& folders, const std::string& scriptPath);

}  // namespace quillet::plugin_host
