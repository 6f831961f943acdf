#include "logger/log_path.h"

#include <cstdlib>
#include <cstring>

#include "platform/file.h"

namespace quillet {

namespace {

using platform::separatesInName;
using platform::separatesInPath;

LocationResolver locationResolver = nullptr;
int32_t resolverEngineInterface = 0;

constexpr const char* kLocationTokens[] = {"$SAVEGAMEDIR$", "$APPDATADIR$", "$INSTALLDIR$"};

// How many folders on the way to its file the part of a name after its token names: one for
// each name that a separator follows, and the location's own folder when a separator follows
// the token itself.
std::size_t foldersNamed(const char* afterToken) {
    std::size_t folders = 0;
    bool inName = false;
    for (const char* c = afterToken; *c; ++c) {
        if (!separatesInName(*c)) {
            inName = true;
        } else if (inName || c == afterToken) {
            ++folders;
            inName = false;
        }
    }
    return folders;
}

}  // namespace

// Makes the last `count` folders on the way to the file `path` names, shallowest first, where
// they are missing, and notes those it made. Whatever cannot be made shows when the file is
// opened.
void LogPath::makeFolders(char* path, std::size_t count) {
    // Each folder's name ends where a run of separators starts: found from the deepest.
    std::size_t end = std::strlen(path);
    while (end > 0 && !separatesInPath(path[end - 1])) --end;  // the file's own name
    std::size_t shallowest = 0;
    std::size_t deepest = 0;
    for (std::size_t found = 0; found < count; ++found) {
        while (end > 0 && separatesInPath(path[end - 1])) --end;
        if (end == 0) break;  // the root: no folder's name before it
        if (found == 0) deepest = end;
        shallowest = end;
        while (end > 0 && !separatesInPath(path[end - 1])) --end;
    }
    if (shallowest == 0) return;
    for (std::size_t at = shallowest; at <= deepest; ++at) {
        if (!separatesInPath(path[at]) || separatesInPath(path[at - 1])) continue;
        const char separator = path[at];
        path[at] = '\0';
        if (platform::createFolder(path)) {
            // Each folder is inside the one before: once one is new, those made after it are
            // too, and the folders made are those ending from here to the deepest made.
            if (shallowestMade_ == 0) shallowestMade_ = at;
            deepestMade_ = at;
        }
        path[at] = separator;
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
    if (tokenLength == 0) {
        path_ = name;
    } else if (resolve(name, tokenLength)) {
        path_ = resolved_;
    }
}

LogPath::~LogPath() {
    std::free(resolved_);
}

bool LogPath::resolve(const char* name, std::size_t tokenLength) {
    if (!locationResolver) {
        failure_ = {Cause::NoResolver, resolverEngineInterface};
        return false;
    }
    failure_ = {Cause::NoPathFromEngine, 0};
    const std::size_t needed = locationResolver(name, nullptr, 0);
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
    const std::size_t answer = locationResolver(name, resolved_, room);
    if (answer < 2 || answer > needed) return false;
    failure_ = {};
    resolved_[answer - 1] = '\0';
    makeFolders(resolved_, foldersNamed(name + tokenLength));
    return true;
}

}  // namespace quillet
