// A file as the operating system knows it: a handle that lines are appended through, with
// nothing between the plugin and the system's own calls. Writing and closing are safe to call
// from a fatal handler (POSIX write and close, which are async-signal-safe; WriteFile and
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
    // A pipe, whose writes need writeSomeWithoutSignal.
    bool pipe = false;
    uint64_t size = 0;
};

// Whether `c` ends a folder's name: in a path this system opens (separatesInPath), its own
// separators alone, as a backslash is part of a file name on POSIX; in a name a script gives an
// engine to resolve (separatesInName), either slash on every system, as scripts are written on
// Windows as often as not and the engines take both.
constexpr bool separatesInName(char c) {
    return c == '/' || c == '\\';
}
constexpr bool separatesInPath(char c) {
#ifdef _WIN32
    return separatesInName(c);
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

// The last bytes of the regular file at `path`, of `size` bytes (more than 0): as many as
// `room` holds, or the whole file when it is shorter, read through a handle of its own so that
// `path` is never opened for reading unless it is still the file of `identity`. Answers how
// many were read into `bytes`, 0 when none could be.
std::size_t readFileEnd(const char* path, const FileIdentity& identity, uint64_t size, char* bytes,
                        std::size_t room);

// The absolute path of `path`, as the system has it and a player may be shown it: a relative
// path joined to the working folder, its folders' names as the system resolves them, with the
// system's own separators, in UTF-8 (on Windows as it converts the path to open it). A copy
// from malloc, for the caller to free; null when the system cannot tell it or memory runs out.
char* absolutePathOf(const char* path);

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
// The same, raising no signal whatever the file: when it is a pipe whose reader has gone, the
// write is refused without the signal that would end the game on POSIX. Fit for any file, at
// the cost of a few more calls of the system's; writeSome alone serves files known to be no
// pipe.
std::size_t writeSomeWithoutSignal(FileHandle file, const char* bytes, std::size_t length);

// Hands all `length` bytes over, as many calls as it takes and raising no signal; false when
// the system refused the rest at some point. For a final write, which may meet any kind of
// file.
inline bool writeAll(FileHandle file, const char* bytes, std::size_t length) {
    while (length > 0) {
        const std::size_t taken = writeSomeWithoutSignal(file, bytes, length);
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
// Drops the last `bytes` bytes of the regular `file`, opened from `path` as the file of
// `identity` (shrinking is allowed past any size limit). False when the system refuses.
bool cutFileEnd(FileHandle file, const char* path, const FileIdentity& identity, uint64_t bytes);

// False when the system reports that the file could not be closed cleanly (data may be lost).
bool closeFile(FileHandle file);

}  // namespace quillet::platform
