/*
 * Reads the calling thread's errno and maps it to a shared cause by a linear search of a constant
 * table, with no lock or allocation.
 */
#include <cerrno>

#include "platform/system_error.h"

namespace quillet::platform {

namespace {

// Several numbers may share a cause: EACCES and EPERM both give PermissionDenied. ENXIO stands
// beside EPIPE because a non-blocking open of a FIFO nobody reads fails with it. An unlisted
// number, such as EINTR, gives Unknown.
constexpr NumberedCause kCauses[] = {
    {ENOSPC, SystemCause::DiskFull},          {EDQUOT, SystemCause::QuotaUsedUp},
    {EACCES, SystemCause::PermissionDenied},  {EPERM, SystemCause::PermissionDenied},
    {EROFS, SystemCause::ReadOnlyDisk},       {ENOENT, SystemCause::NoSuchFolder},
    {ENOTDIR, SystemCause::NotAFolder},       {EISDIR, SystemCause::IsAFolder},
    {ENAMETOOLONG, SystemCause::NameTooLong}, {ELOOP, SystemCause::TooManyLinks},
    {EMFILE, SystemCause::TooManyOpenFiles},  {ENFILE, SystemCause::TooManyOpenFiles},
    {EFBIG, SystemCause::FileTooLarge},       {EPIPE, SystemCause::PipeWithoutReader},
    {ENXIO, SystemCause::PipeWithoutReader},  {EAGAIN, SystemCause::PipeFull},
    {EIO, SystemCause::InputOutputError},     {EBUSY, SystemCause::FileInUse},
    {ETXTBSY, SystemCause::FileInUse},        {ENOMEM, SystemCause::OutOfMemory},
    {EINVAL, SystemCause::NameNotTaken},      {EXDEV, SystemCause::DifferentDisks},
};

}  // namespace

int32_t lastErrorNumber() {
    return errno;
}

SystemCause systemCause(int32_t number) {
    return causeIn(kCauses, number);
}

const char* errorNumberName() {
    return "errno";
}

}  // namespace quillet::platform
