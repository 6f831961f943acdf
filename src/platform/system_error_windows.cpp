#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/cause_words.h"
#include "platform/system_error.h"

namespace quillet::platform {

namespace {

// The failures a log file meets: opening it, writing it, rotating it.
constexpr CauseWords kCauses[] = {
    {ERROR_DISK_FULL, words::kDiskFull},
    {ERROR_HANDLE_DISK_FULL, words::kDiskFull},
    {ERROR_ACCESS_DENIED, words::kPermissionDenied},
    {ERROR_WRITE_PROTECT, words::kReadOnlyDisk},
    {ERROR_PATH_NOT_FOUND, words::kNoSuchFolder},
    {ERROR_FILE_NOT_FOUND, words::kNoSuchFolder},
    {ERROR_DIRECTORY, words::kNotAFolder},
    {ERROR_INVALID_NAME, words::kNameNotTaken},
    {ERROR_FILENAME_EXCED_RANGE, words::kNameTooLong},
    {ERROR_TOO_MANY_OPEN_FILES, words::kTooManyOpenFiles},
    {ERROR_FILE_TOO_LARGE, words::kFileTooLarge},
    {ERROR_NO_DATA, words::kPipeWithoutReader},
    {ERROR_BROKEN_PIPE, words::kPipeWithoutReader},
    {ERROR_PIPE_NOT_CONNECTED, words::kPipeWithoutReader},
    {ERROR_PIPE_BUSY, words::kPipeBusy},
    {ERROR_SHARING_VIOLATION, words::kHeldByAnotherProgram},
    {ERROR_LOCK_VIOLATION, words::kHeldByAnotherProgram},
    {ERROR_NOT_ENOUGH_MEMORY, words::kOutOfMemory},
    {ERROR_OUTOFMEMORY, words::kOutOfMemory},
    {ERROR_NOT_SAME_DEVICE, words::kDifferentDisks},
    {ERROR_CRC, words::kInputOutputError},
    {ERROR_IO_DEVICE, words::kInputOutputError},
};

}  // namespace

int32_t lastErrorNumber() {
    return static_cast<int32_t>(GetLastError());
}

const char* plainCause(int32_t number) {
    return wordsFor(kCauses, number);
}

const char* errorNumberName() {
    return "Windows error";
}

}  // namespace quillet::platform
