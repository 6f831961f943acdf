/*
 * Reads the thread's last Windows error and finds its cause in a constant table, the first
 * matching row deciding. The macro must come before windows.h, or it trims nothing from that
 * header.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/system_error.h"

namespace quillet::platform {

namespace {

// No row gives QuotaUsedUp, IsAFolder, TooManyLinks, PipeFull or FileInUse, so those causes never
// come from here. A missing file and a missing path both give NoSuchFolder.
constexpr NumberedCause kCauses[] = {
    {ERROR_DISK_FULL, SystemCause::DiskFull},
    {ERROR_HANDLE_DISK_FULL, SystemCause::DiskFull},
    {ERROR_ACCESS_DENIED, SystemCause::PermissionDenied},
    {ERROR_WRITE_PROTECT, SystemCause::ReadOnlyDisk},
    {ERROR_PATH_NOT_FOUND, SystemCause::NoSuchFolder},
    {ERROR_FILE_NOT_FOUND, SystemCause::NoSuchFolder},
    {ERROR_DIRECTORY, SystemCause::NotAFolder},
    {ERROR_INVALID_NAME, SystemCause::NameNotTaken},
    {ERROR_FILENAME_EXCED_RANGE, SystemCause::NameTooLong},
    {ERROR_TOO_MANY_OPEN_FILES, SystemCause::TooManyOpenFiles},
    {ERROR_FILE_TOO_LARGE, SystemCause::FileTooLarge},
    {ERROR_NO_DATA, SystemCause::PipeWithoutReader},
    {ERROR_BROKEN_PIPE, SystemCause::PipeWithoutReader},
    {ERROR_PIPE_NOT_CONNECTED, SystemCause::PipeWithoutReader},
    {ERROR_PIPE_BUSY, SystemCause::PipeBusy},
    {ERROR_SHARING_VIOLATION, SystemCause::HeldByAnotherProgram},
    {ERROR_LOCK_VIOLATION, SystemCause::HeldByAnotherProgram},
    {ERROR_NOT_ENOUGH_MEMORY, SystemCause::OutOfMemory},
    {ERROR_OUTOFMEMORY, SystemCause::OutOfMemory},
    {ERROR_NOT_SAME_DEVICE, SystemCause::DifferentDisks},
    {ERROR_CRC, SystemCause::InputOutputError},
    {ERROR_IO_DEVICE, SystemCause::InputOutputError},
};

}  // namespace

int32_t lastErrorNumber() {
    // GetLastError returns an unsigned DWORD; the cast gives it the signed type of the table's
    // numbers, and the small codes listed there keep their value.
    return static_cast<int32_t>(GetLastError());
}

SystemCause systemCause(int32_t number) {
    return causeIn(kCauses, number);
}

const char* errorNumberName() {
    return "Windows error";
}

}  // namespace quillet::platform
