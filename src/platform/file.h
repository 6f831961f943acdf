// A file as the operating system knows it: a handle that lines are appended through, with
// nothing between the plugin and the system's own calls. Writing and closing are safe to call
// from a crash handler (POSIX write and close, which are async-signal-safe; WriteFile and
// CloseHandle on Windows).
//
// The one place a path becomes a handle or a folder: how each system takes the names a script
// may give is decided here. On Windows a path that is valid UTF-8 is taken as UTF-8, as the
// engine takes its own paths, and any other as text of the system's code page (a game in the
// older 8-bit text mode passes those); elsewhere a path is its bytes.
//
// A call that fails leaves the system's own number for the failure where the system put it
// (errno; GetLastError on Windows): what the call does after the failing step (closing a handle
// of its own, putting a signal mask back) does not overwrite it, and neither does closeFile
// when it succeeds, so that a caller may close what it opened and still tell why it failed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::platform {

// A file descriptor, or a Windows HANDLE; kNoFile is what neither system hands out.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// What tells one file from another however a path spells it (relative or absolute, through
// a link): the device and inode on POSIX, the volume serial number and file index on Windows.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
};

struct FileFacts {
    FileIdentity identity;
    // A file on a disk, which can be emptied and read back; not a pipe, device or the like.
    bool regular = false;
    // A pipe, whose writes need writeSomeToPipe.
    bool pipe = false;
    uint64_t size = 0;
};

// Whether `c` ends a folder's name in a path of this system's: a backslash is part of a file
// name on POSIX.
constexpr bool separatesInPath(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// Opens `path` for appending, creating it when it is missing, and without ever waiting: what
// would make the caller wait (a FIFO that no one reads) is refused at once, and what is opened
// refuses a write it cannot take at once (a pipe whose reader is behind) rather than wait for
// room. Every write goes to the file's end, so that loggers sharing a file add to it without
// overwriting each other. kNoFile when the system refuses.
FileHandle openForAppending(const char* path);

// What the system says of the open `file`; false when it says nothing.
bool describeFile(FileHandle file, FileFacts& facts);

// Drops what the regular `file`, opened from `path` as the file of `identity`, holds. False
// when the system refuses.
bool truncateFile(FileHandle file, const char* path, const FileIdentity& identity);

// The last byte of the regular file at `path`, of `size` bytes (more than 0), read through a
// handle of its own so that `path` is never opened for reading unless it is still the file of
// `identity`. False when it cannot be read.
bool readLastByte(const char* path, const FileIdentity& identity, uint64_t size, char& byte);

enum class FolderMade : uint8_t {
    Made,
    // Something of that name is there already (a folder, as a rule).
    Existed,
    // The folder it would be in is missing.
    ParentMissing,
    // For another cause, whose number the system left where it puts it.
    Refused,
};
// Makes the folder `path`, and tells how that went.
FolderMade createFolder(const char* path);
// Whether `path` names a folder that is there.
bool isFolder(const char* path);
// Removes the folder `path` if it is empty; false when it is not removed.
bool removeEmptyFolder(const char* path);

// Gives the file at `from` the name `to`, replacing a file that bears it. False when the
// system refuses (the file is missing, or held by another program on Windows).
bool renameReplacing(const char* from, const char* to);

// Deletes the file at `path`; false when the system refuses or there is none.
bool removeFile(const char* path);

// Hands `length` bytes to the file in one call (retried when a signal interrupted it before
// anything was taken) and answers how many the system took: fewer than `length` when it took
// only a part, 0 when it refused them (a full disk, a file too large, an I/O error, a pipe
// with no room...).
std::size_t writeSome(FileHandle file, const char* bytes, std::size_t length);
// The same for a pipe, whose reader may have gone: the write is refused then, without the
// signal that would end the game on POSIX. Fit for any file, at the cost of a few more calls
// of the system's.
std::size_t writeSomeToPipe(FileHandle file, const char* bytes, std::size_t length);

// Hands all `length` bytes over, as many calls as it takes; false when the system refused the
// rest at some point. For crash handlers, which may meet any kind of file.
inline bool writeAll(FileHandle file, const char* bytes, std::size_t length) {
    while (length > 0) {
        const std::size_t taken = writeSomeToPipe(file, bytes, length);
        if (taken == 0) return false;
        bytes += taken;
        length -= taken;
    }
    return true;
}

// Whether the write refused last on this thread met the limit the system sets on the size of
// the process's files (EFBIG under RLIMIT_FSIZE on POSIX; Windows sets none): no later write
// passes it, so what a write took of a line will never be followed by the rest.
bool refusedForFileSize();
// Drops the last `bytes` bytes of the regular `file` (shrinking is allowed past any size
// limit). False when the system refuses.
bool cutFileEnd(FileHandle file, uint64_t bytes);

// False when the system reports that the file could not be closed cleanly (data may be lost).
bool closeFile(FileHandle file);

}  // namespace quillet::platform
