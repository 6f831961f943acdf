// The words a failure's cause is told in. They are the same on every system: each system's
// table (system_error_posix.cpp, system_error_windows.cpp) only says which of its numbers
// stand for which words, so a game maker reads one text whatever the player's system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::platform {

namespace words {
constexpr const char* kDiskFull = "no space left on the disk";
constexpr const char* kQuotaUsedUp = "the disk quota is used up";
constexpr const char* kPermissionDenied = "permission denied";
constexpr const char* kReadOnlyDisk = "the disk is read-only";
constexpr const char* kNoSuchFolder = "a folder on the way does not exist";
constexpr const char* kNotAFolder = "a part of the path is not a folder";
constexpr const char* kIsAFolder = "the name is that of a folder";
constexpr const char* kNameTooLong = "the name is too long";
constexpr const char* kTooManyLinks = "too many symbolic links on the way";
constexpr const char* kTooManyOpenFiles = "too many open files";
constexpr const char* kFileTooLarge = "the file is too large for the system's limit";
constexpr const char* kPipeWithoutReader = "a pipe with no reader";
constexpr const char* kPipeFull = "the pipe is full";
constexpr const char* kPipeBusy = "the pipe is busy";
constexpr const char* kInputOutputError = "the disk reported an input/output error";
constexpr const char* kFileInUse = "the file is in use";
constexpr const char* kHeldByAnotherProgram = "another program holds the file";
constexpr const char* kOutOfMemory = "out of memory";
constexpr const char* kNameNotTaken = "the system does not take this name or file";
constexpr const char* kDifferentDisks = "the files are on different disks";
}  // namespace words

// One system number and the words for it.
struct CauseWords {
    int32_t number;
    const char* text;
};

// The words `table` gives for `number`, or nullptr when it has none.
template <std::size_t kCount>
constexpr const char* wordsFor(const CauseWords (&table)[kCount], int32_t number) {
    for (const CauseWords& cause : table) {
        if (cause.number == number) return cause.text;
    }
    return nullptr;
}

}  // namespace quillet::platform
