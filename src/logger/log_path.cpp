#include "logger/log_path.h"

#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/system_error.h"

namespace quillet {

namespace {

using platform::separatesInPath;

LocationResolver locationResolver = nullptr;
int32_t resolverEngineInterface = 0;

constexpr const char* kLocationTokens[] = {"$SAVEGAMEDIR$", "$APPDATADIR$", "$INSTALLDIR$"};

// Scripts are written on Windows as often as not, with either slash, and the engines take both.
bool separatesInName(char c) {
    return c == '/' || c == '\\';
}

bool isDots(const char* part, std::size_t length) {
    return (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.');
}

// Whether the last part of `name`, after its token, is no file's name: nothing, "." or "..".
// After a token either slash separates; elsewhere only the system's own separators do.
bool namesFolder(const char* name, std::size_t tokenLength) {
    const char* last = name + tokenLength;
    for (const char* c = last; *c; ++c) {
        if (tokenLength > 0 ? separatesInName(*c) : separatesInPath(*c)) last = c + 1;
    }
    const std::size_t length = std::strlen(last);
    return length == 0 || isDots(last, length);
}

// Writes the part of a name after its token into `out` as the engine's File.Open takes it for
// writing: each name after one '/', empty names and "." left out, ".." taking the name before
// it away. False when a ".." would leave the location. `out` has room for one byte more than
// `rest` and its NUL.
bool takeWithinLocation(const char* rest, char* out) {
    std::size_t length = 0;
    for (const char* c = rest; *c;) {
        while (separatesInName(*c)) ++c;
        const char* part = c;
        while (*c && !separatesInName(*c)) ++c;
        const auto partLength = static_cast<std::size_t>(c - part);
        if (partLength == 0 || (partLength == 1 && *part == '.')) continue;
        if (isDots(part, partLength)) {
            if (length == 0) return false;
            while (out[--length] != '/') {
            }
            continue;
        }
        out[length++] = '/';
        std::memcpy(out + length, part, partLength);
        length += partLength;
    }
    out[length] = '\0';
    return true;
}

// Where the name of the folder that holds what ends at `end` in `path` ends; 0 for none.
std::size_t folderEnd(const char* path, std::size_t end) {
    while (end > 0 && !separatesInPath(path[end - 1])) --end;
    while (end > 0 && separatesInPath(path[end - 1])) --end;
    return end;
}

}  // namespace

// Makes the folder whose name ends at `end` in `path`, and notes it when it is made.
platform::FolderMade LogPath::makeFolder(char* path, std::size_t end) {
    const char separator = path[end];
    path[end] = '\0';
    const platform::FolderMade made = platform::createFolder(path);
    path[end] = separator;
    if (made == platform::FolderMade::Made) {
        // Each folder is made inside the one before: once one is new, those made after it are
        // too, and the folders made are those ending from the first made to the last.
        if (shallowestMade_ == 0) shallowestMade_ = end;
        deepestMade_ = end;
    }
    return made;
}

// Makes the folders on the way to the file `path` names where they are missing: from the
// file's own folder up to the first that is there, then down again, so that where they are
// there already (as a rule) it costs one call. A folder that cannot be made is noted, and
// shows when the file is opened (whyNotOpened).
void LogPath::makeFolders(char* path) {
    using platform::FolderMade;
    const std::size_t deepest = folderEnd(path, std::strlen(path));
    std::size_t end = deepest;
    FolderMade made = FolderMade::Existed;
    while (end > 0 && (made = makeFolder(path, end)) == FolderMade::ParentMissing) {
        end = folderEnd(path, end);
    }
    // Down from there: each deeper folder's name ends at the next run of separators.
    while ((made == FolderMade::Made || made == FolderMade::Existed) && end < deepest) {
        while (separatesInPath(path[end])) ++end;
        while (!separatesInPath(path[end])) ++end;
        made = makeFolder(path, end);
    }
    if (made == FolderMade::Refused || made == FolderMade::ParentMissing) {
        folderFailure_ = {Cause::FolderNotMade, platform::lastErrorNumber()};
    }
}

void LogPath::removeFoldersMade() {
    if (shallowestMade_ == 0) return;
    char* path = resolved_;
    // Deepest first, each one only if it is empty (something may have been put there meanwhile),
    // and no further up once one stays.
    for (std::size_t at = deepestMade_ + 1; at-- > shallowestMade_;) {
        if (!separatesInPath(path[at]) || separatesInPath(path[at - 1])) continue;
        const char separator = path[at];
        path[at] = '\0';
        const bool removed = platform::removeEmptyFolder(path);
        path[at] = separator;
        if (!removed) break;
    }
    shallowestMade_ = 0;
    deepestMade_ = 0;
}

void setLocationResolver(LocationResolver resolver, int32_t engineInterface) {
    locationResolver = resolver;
    resolverEngineInterface = engineInterface;
}

std::size_t locationTokenLength(const char* name) {
    for (const char* token : kLocationTokens) {
        const std::size_t length = std::strlen(token);
        if (std::strncmp(name, token, length) == 0) return length;
    }
    return 0;
}

LogPath::LogPath(const char* name) {
    const std::size_t tokenLength = locationTokenLength(name);
    if (namesFolder(name, tokenLength)) {
        failure_ = {Cause::NamesFolder, 0};
    } else if (tokenLength == 0) {
        path_ = name;
    } else if (resolve(name, tokenLength)) {
        path_ = resolved_;
    }
}

LogPath::~LogPath() {
    std::free(asked_);
    std::free(resolved_);
}

bool LogPath::resolve(const char* name, std::size_t tokenLength) {
    failure_ = {Cause::NoMemory, 0};
    const std::size_t length = std::strlen(name);
    asked_ = static_cast<char*>(std::malloc(length + 2));
    if (!asked_) return false;
    std::memcpy(asked_, name, tokenLength);
    if (!takeWithinLocation(name + tokenLength, asked_ + tokenLength)) {
        failure_ = {Cause::LeavesLocation, 0};
        return false;
    }
    if (!locationResolver) {
        failure_ = {Cause::NoResolver, resolverEngineInterface};
        return false;
    }
    failure_ = {Cause::NoPathFromEngine, 0};
    const std::size_t needed = locationResolver(asked_, nullptr, 0);
    if (needed < 2) return false;
    // One byte more than asked for: a path that has grown since would fill it, and so shows
    // as cut (its answer is then above `needed`).
    const std::size_t room = needed + 1;
    if (room < needed) return false;
    resolved_ = static_cast<char*>(std::malloc(room));
    if (!resolved_) {
        failure_ = {Cause::NoMemory, 0};
        return false;
    }
    const std::size_t answer = locationResolver(asked_, resolved_, room);
    if (answer < 2 || answer > needed) return false;
    failure_ = {};
    resolved_[answer - 1] = '\0';
    makeFolders(resolved_);
    return true;
}

Failure LogPath::whyNotOpened(const Failure& opening) const {
    if (opening.cause != Cause::System || !path_) return opening;
    if (platform::isFolder(path_)) return {Cause::NamesFolder, opening.number};
    return folderFailure_.cause != Cause::None ? folderFailure_ : opening;
}

}  // namespace quillet
