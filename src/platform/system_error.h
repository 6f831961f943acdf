// The system's own number for a failure, and the cause it stands for. The causes are the same
// on every system: each system's table (system_error_posix.cpp, system_error_windows.cpp) only
// says which of its numbers stand for which cause, and the logger tells each cause in its own
// words (logger/reasons.cpp), so a game maker reads one text whatever the player's system. Only
// the number, given for support, is the system's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::platform {

// The failures a log file meets: opening it, writing it, rotating it.
enum class SystemCause : uint8_t {
    Unknown,  // a number this system's table does not know
    DiskFull,
    QuotaUsedUp,
    PermissionDenied,
    ReadOnlyDisk,
    NoSuchFolder,
    NotAFolder,
    IsAFolder,
    NameTooLong,
    TooManyLinks,
    TooManyOpenFiles,
    FileTooLarge,
    PipeWithoutReader,
    PipeFull,
    PipeBusy,
    InputOutputError,
    FileInUse,
    HeldByAnotherProgram,
    OutOfMemory,
    NameNotTaken,
    DifferentDisks,
};

// The number the system left for the last call of this thread's that failed: errno on POSIX,
// GetLastError on Windows. Read it right after the failing call, before any other.
int32_t lastErrorNumber();

// The cause that `number` stands for on this system.
SystemCause systemCause(int32_t number);

// How the number is named where it is shown: "errno" or "Windows error".
const char* errorNumberName();

// One system number and the cause it stands for: a row of a system's table.
struct NumberedCause {
    int32_t number;
    SystemCause cause;
};

// The cause `table` gives for `number`, or SystemCause::Unknown.
template <std::size_t kCount>
constexpr SystemCause causeIn(const NumberedCause (&table)[kCount], int32_t number) {
    for (const NumberedCause& row : table) {
        if (row.number == number) return row.cause;
    }
    return SystemCause::Unknown;
}

}  // namespace quillet::platform
