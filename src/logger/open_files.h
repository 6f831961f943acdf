// The table of the files that log files have open in this process: one entry per file,
// however many LogFiles have it open (two loggers given one name, or two names of one file).
// An opening learns from it whether its file is open already (LOG_OVERWRITE then keeps what
// the file holds), and the LogFiles open on one file count the bytes it holds in its entry,
// which is what a file size limit is checked against: no message asks the system anything.
// Rotation (rotation.h) walks an entry's users to move them all into the fresh file.
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace quillet {

class LogFile;
struct OpenFile;

// A LogFile's place among the users of the file it has open.
struct OpenFileUse {
    explicit OpenFileUse(LogFile& owner) : user(owner) {}
    OpenFileUse(const OpenFileUse&) = delete;
    OpenFileUse& operator=(const OpenFileUse&) = delete;

    LogFile& user;
    // The entry of the file open, null while there is none.
    OpenFile* file = nullptr;
    // The next user of the same file.
    OpenFileUse* next = nullptr;
};

struct OpenFile {
    platform::FileIdentity identity;
    // The bytes the file holds: its size when it was opened where no one had it open, and
    // every line its users have staged since.
    uint64_t size;
    OpenFileUse* firstUse;
    OpenFile* next;
};

// The entry of the file of `identity`, or null when no LogFile has it open.
OpenFile* findOpenFile(const platform::FileIdentity& identity);
// Makes sure that the joinOpenFile to come cannot fail; false when memory runs out. Called
// before the file is opened, so that an opening changes no file unless it can go through; the
// opening then joins, or, when it fails, calls releaseOpenFileReserve.
bool reserveOpenFile();
void releaseOpenFileReserve();
// Adds `use` to the users of the file of `identity`: to its entry, or, when no LogFile has it
// open, to a new entry (the reserved one) that begins with `size` bytes.
void joinOpenFile(OpenFileUse& use, const platform::FileIdentity& identity, uint64_t size);
// Takes `use` from the users of its file, if it has one; the entry goes with its last user.
void leaveOpenFile(OpenFileUse& use);

}  // namespace quillet
