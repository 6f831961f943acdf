#include "logger/rotation.h"

#include <cstring>

#include "logger/open_files.h"
#include "platform/file.h"

namespace quillet {

namespace {

// Where the file's own name begins in `name`.
std::size_t lastPartStart(const char* name, std::size_t length, bool eitherSlash) {
    std::size_t start = length;
    while (start > 0 && !(eitherSlash ? platform::separatesInName(name[start - 1])
                                      : platform::separatesInPath(name[start - 1]))) {
        --start;
    }
    return start;
}

}  // namespace

void numberedName(char* out, const char* name, std::size_t length, int32_t number,
                  bool eitherSlash) {
    // A dot that begins the file's name (".log") is not an extension's, and neither is one in
    // a folder's name.
    const std::size_t start = lastPartStart(name, length, eitherSlash);
    std::size_t extension = length;
    for (std::size_t at = length; at > start + 1; --at) {
        if (name[at - 1] == '.') {
            extension = at - 1;
            break;
        }
    }
    std::memcpy(out, name, extension);
    out[extension] = '.';
    out[extension + 1] = static_cast<char>('0' + number);
    std::memcpy(out + extension + 2, name + extension, length - extension + 1);
}

bool shiftNumberedFiles(const char* path, std::size_t length, int32_t filesKept, char* room,
                        const char*& refusedName) {
    refusedName = nullptr;
    if (filesKept == 0) return platform::removeFile(path);
    char* const from = room;
    char* const to = room + numberedNamesRoom(length) / 2;
    for (int32_t number = filesKept - 1; number >= 1; --number) {
        numberedName(from, path, length, number);
        numberedName(to, path, length, number + 1);
        // Most are missing (a game's first rotations): nothing to move then.
        platform::renameReplacing(from, to);
    }
    numberedName(to, path, length, 1);
    if (platform::renameReplacing(path, to)) return true;
    refusedName = to + lastPartStart(to, std::strlen(to), false);
    return false;
}

void removeNumberedFiles(const char* path, std::size_t length, int32_t first, char* room) {
    for (int32_t number = first < 1 ? 1 : first; number <= kMostNumberedFiles; ++number) {
        numberedName(room, path, length, number);
        platform::removeFile(room);
    }
}

bool rotate(LogFile& file, int32_t filesKept, const char*& refusedName) {
    OpenFile* const shared = file.openFile();
    // What is held belongs before the rotation; bytes the system refuses stay held and go to
    // the file opened next. Windows renames no file open without leave to (which another
    // program holding it may not give): every handle on it is closed first, on every system
    // alike, so that the one way is tested everywhere.
    for (OpenFileUse* use = shared->firstUse; use; use = use->next) {
        use->user.closeForRotation();
    }
    const bool rotated = shiftNumberedFiles(file.path(), file.pathLength(), filesKept,
                                            file.numberedNames(), refusedName);
    if (!rotated) file.recordSystemFailure();
    // Every LogFile that opens the path again shares the fresh file's entry, which is the old
    // one: the fresh file is what the first of them finds. A LogFile whose reopening is
    // refused leaves the entry (the last one takes it along).
    bool found = false;
    for (OpenFileUse* use = shared->firstUse; use;) {
        OpenFileUse* const next = use->next;
        if (rotated) use->user.countRetirement();
        platform::FileFacts facts;
        if (use->user.reopenAfterRotation(facts) && !found) {
            shared->identity = facts.identity;
            shared->size = facts.size;
            found = true;
        }
        use = next;
    }
    return rotated;
}

}  // namespace quillet
