#include <cerrno>

#include "platform/cause_words.h"
#include "platform/system_error.h"

namespace quillet::platform {

namespace {

// The failures a log file meets: opening it, writing it, rotating it.
constexpr CauseWords kCauses[] = {
    {ENOSPC, words::kDiskFull},          {EDQUOT, words::kQuotaUsedUp},
    {EACCES, words::kPermissionDenied},  {EPERM, words::kPermissionDenied},
    {EROFS, words::kReadOnlyDisk},       {ENOENT, words::kNoSuchFolder},
    {ENOTDIR, words::kNotAFolder},       {EISDIR, words::kIsAFolder},
    {ENAMETOOLONG, words::kNameTooLong}, {ELOOP, words::kTooManyLinks},
    {EMFILE, words::kTooManyOpenFiles},  {ENFILE, words::kTooManyOpenFiles},
    {EFBIG, words::kFileTooLarge},       {EPIPE, words::kPipeWithoutReader},
    {ENXIO, words::kPipeWithoutReader},  {EAGAIN, words::kPipeFull},
    {EIO, words::kInputOutputError},     {EBUSY, words::kFileInUse},
    {ETXTBSY, words::kFileInUse},        {ENOMEM, words::kOutOfMemory},
    {EINVAL, words::kNameNotTaken},      {EXDEV, words::kDifferentDisks},
};

}  // namespace

int32_t lastErrorNumber() {
    return errno;
}

const char* plainCause(int32_t number) {
    return wordsFor(kCauses, number);
}

const char* errorNumberName() {
    return "errno";
}

}  // namespace quillet::platform
