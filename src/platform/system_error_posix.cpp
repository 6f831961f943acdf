#include <cerrno>

#include "platform/system_error.h"

namespace quillet::platform {

namespace {

struct Cause {
    int number;
    const char* text;
};

// The failures a log file meets: opening it, writing it, retiring it.
constexpr Cause kCauses[] = {
    {ENOSPC, "no space left on the disk"},
    {EDQUOT, "the disk quota is used up"},
    {EACCES, "permission denied"},
    {EPERM, "permission denied"},
    {EROFS, "the disk is read-only"},
    {ENOENT, "a folder on the way does not exist"},
    {ENOTDIR, "a part of the path is not a folder"},
    {EISDIR, "the name is that of a folder"},
    {ENAMETOOLONG, "the name is too long"},
    {ELOOP, "too many symbolic links on the way"},
    {EMFILE, "too many open files"},
    {ENFILE, "too many open files"},
    {EFBIG, "the file is too large for the system's limit"},
    {EPIPE, "a pipe with no reader"},
    {ENXIO, "a pipe with no reader"},
    {EAGAIN, "the pipe is full"},
    {EIO, "the disk reported an input/output error"},
    {EBUSY, "the file is in use"},
    {ETXTBSY, "the file is in use"},
    {ENOMEM, "out of memory"},
    {EINVAL, "the system does not take this name or file"},
    {EXDEV, "the files are on different disks"},
};

}  // namespace

int32_t lastErrorNumber() {
    return errno;
}

const char* plainCause(int32_t number) {
    for (const Cause& cause : kCauses) {
        if (cause.number == number) return cause.text;
    }
    return nullptr;
}

const char* errorNumberName() {
    return "errno";
}

}  // namespace quillet::platform
