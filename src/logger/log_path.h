// The path a log file is opened by, from the name a script gives it.
//
// Most names are that path already, relative to the game's working folder or absolute. A name
// that begins with a location token, spelt as AGS scripts spell them ("$SAVEGAMEDIR$",
// "$APPDATADIR$", "$INSTALLDIR$"), names a place that only the engine knows: the player's
// saves folder, the folder shared by the machine's players, the game's own folder, wherever
// the player's configuration or the game has put them. The logger knows nothing of the
// engine: the host sets a resolver here when an engine that can resolve such names starts the
// module, and clears it when the module goes; with none set (an older engine, the editor), a
// name with a token has no path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/failure.h"
#include "platform/file.h"

namespace quillet {

// As the engine's ResolveFilePath: with a null buffer (or a length of 0) the length the path
// of `scriptPath` needs, its NUL included; otherwise it copies what fits of it, NUL-terminated,
// and answers the length copied plus one. An answer below 2 is no path.
using LocationResolver = std::size_t (*)(const char* scriptPath, char* buffer,
                                         std::size_t bufferLength);

// nullptr: none. `engineInterface` is the interface version of the engine that starts the
// module (0 for none), which a refusal of a name with a token tells.
void setLocationResolver(LocationResolver resolver, int32_t engineInterface = 0);

// The length of the location token `name` begins with, or 0 when it begins with none.
std::size_t locationTokenLength(const char* name);

class LogPath {
  public:
    // The path of `name` (not null). A name whose last part is empty, "." or ".." names a
    // folder, and one with a token whose ".." would lead out of its location leaves it: both
    // have no path, whatever an engine would answer for them. For any other name with a
    // location token the path is the resolver's, asked for at its whole length and never cut,
    // for the name as the engine's File.Open takes it for writing (one '/' before each name,
    // "." left out, ".." taking away the name before it), with the folders on the way to it
    // made where they are missing, as File.Open makes them: those the name gives below the
    // location, the location's own and those above it (on a game's first run on a machine
    // nothing may have made them yet).
    explicit LogPath(const char* name);
    ~LogPath();
    LogPath(const LogPath&) = delete;
    LogPath& operator=(const LogPath&) = delete;

    // Null when `name` has no path: a folder's name, a name leading out of its location, or
    // one with a token and no resolver, no answer, or no memory.
    const char* c_str() const { return path_; }
    // Why there is no path.
    Failure failure() const { return failure_; }

    // Why the file at this path could not be opened, given the opening's own failure: that
    // the path is a folder's, or that a folder on the way could not be made, where the system's
    // words for the opening would hide the cause (a folder's opening refused as any other on
    // Windows, a missing folder that the system refused to make).
    Failure whyNotOpened(const Failure& opening) const;

    // For a path whose file could not be opened: removes the folders this path made, so that
    // a refused opening leaves nothing behind. Only those it made, deepest first, each only
    // if empty.
    void removeFoldersMade();

  private:
    bool resolve(const char* name, std::size_t tokenLength);
    void makeFolders(char* path);
    platform::FolderMade makeFolder(char* path, std::size_t end);

    const char* path_ = nullptr;
    char* asked_ = nullptr;
    char* resolved_ = nullptr;
    Failure failure_;
    // The first folder on the way that could not be made, and why.
    Failure folderFailure_;
    // Where the names of the shallowest and the deepest folder made end in resolved_; 0 for
    // none made (a folder's name never ends at 0).
    std::size_t shallowestMade_ = 0;
    std::size_t deepestMade_ = 0;
};

}  // namespace quillet
