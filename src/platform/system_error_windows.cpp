#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/system_error.h"

namespace quillet::platform {

namespace {

struct Cause {
    DWORD number;
    const char* text;
};

// The failures a log file meets: opening it, writing it, retiring it. The words are those of
// the POSIX table for the same cause.
constexpr Cause kCauses[] = {
    {ERROR_DISK_FULL, "no space left on the disk"},
    {ERROR_HANDLE_DISK_FULL, "no space left on the disk"},
    {ERROR_ACCESS_DENIED, "permission denied"},
    {ERROR_WRITE_PROTECT, "the disk is read-only"},
    {ERROR_PATH_NOT_FOUND, "a folder on the way does not exist"},
    {ERROR_FILE_NOT_FOUND, "a folder on the way does not exist"},
    {ERROR_DIRECTORY, "a part of the path is not a folder"},
    {ERROR_INVALID_NAME, "the system does not take this name or file"},
    {ERROR_FILENAME_EXCED_RANGE, "the name is too long"},
    {ERROR_TOO_MANY_OPEN_FILES, "too many open files"},
    {ERROR_FILE_TOO_LARGE, "the file is too large for the system's limit"},
    {ERROR_NO_DATA, "a pipe with no reader"},
    {ERROR_BROKEN_PIPE, "a pipe with no reader"},
    {ERROR_PIPE_NOT_CONNECTED, "a pipe with no reader"},
    {ERROR_PIPE_BUSY, "the pipe is busy"},
    {ERROR_SHARING_VIOLATION, "another program holds the file"},
    {ERROR_LOCK_VIOLATION, "another program holds the file"},
    {ERROR_NOT_ENOUGH_MEMORY, "out of memory"},
    {ERROR_OUTOFMEMORY, "out of memory"},
    {ERROR_NOT_SAME_DEVICE, "the files are on different disks"},
    {ERROR_CRC, "the disk reported an input/output error"},
    {ERROR_IO_DEVICE, "the disk reported an input/output error"},
};

}  // namespace

int32_t lastErrorNumber() {
    return static_cast<int32_t>(GetLastError());
}

const char* plainCause(int32_t number) {
    for (const Cause& cause : kCauses) {
        if (cause.number == static_cast<DWORD>(number)) return cause.text;
    }
    return nullptr;
}

const char* errorNumberName() {
    return "Windows error";
}

}  // namespace quillet::platform
