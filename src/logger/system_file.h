// A log file as the operating system knows it: a handle that lines are appended through, with
// nothing between the plugin and the system's own calls. Writing and closing are safe to call
// from a crash handler (POSIX write and close, which are async-signal-safe; WriteFile and
// CloseHandle on Windows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::system_file {

// A file descriptor, or a Windows HANDLE; kNoFile is what neither system hands out.
using Handle = intptr_t;
constexpr Handle kNoFile = -1;

// Opens `path` for appending, creating it when it is missing; with `empty` set, what the file
// holds is dropped first. Every write then goes to the file's end, so that loggers sharing a
// file add to it without overwriting each other. kNoFile when the system refuses.
//
// The one place a path becomes a handle: the names a script may give, and how each system
// opens them, are decided here.
Handle openForAppending(const char* path, bool empty);

// Hands `length` bytes to the file in one call (retried when a signal interrupted it before
// anything was taken) and answers how many the system took: fewer than `length` when it took
// only a part, 0 when it refused them (a full disk, a file too large, an I/O error...).
std::size_t writeSome(Handle file, const char* bytes, std::size_t length);

// Hands all `length` bytes over, as many calls as it takes; false when the system refused the
// rest at some point.
inline bool writeAll(Handle file, const char* bytes, std::size_t length) {
    while (length > 0) {
        const std::size_t taken = writeSome(file, bytes, length);
        if (taken == 0) return false;
        bytes += taken;
        length -= taken;
    }
    return true;
}

// False when the system reports that the file could not be closed cleanly (data may be lost).
bool close(Handle file);

}  // namespace quillet::system_file
