// The reason for the most recent LOG_SYS_ERROR that any call answered, or null that a member
// of the Logger type answered: "<the name as the script gave it>: <the cause in plain English>
// (errno N)", without the name where the call had none. It is one text, overwritten by the
// next failure and kept through successes, as errno is. A script reads it through
// getLastLoggerError, so it lives in engine storage (logger/engine_storage.h): the block is
// had at the first failure and kept to the module's unload, and the pointer a script was
// handed stays valid. Only failures write it, so the message path never touches it.
#pragma once

#include <cstdint>

#include "logger/failure.h"

namespace quillet {

// Records the reason `failure` gives for `name`; null for a failure that names no file.
void recordReason(const char* name, const Failure& failure);
// Records that rotating the file of `name` was refused: the move to `numberedName`, or, when
// that is null, deleting it; `number` is the system's own number for why.
void recordRotationRefused(const char* name, const char* numberedName, int32_t number);

// "" until a failure was recorded.
const char* lastReason();
// For the module's unload: the text is "" again afterwards.
void releaseReasonStorage();

}  // namespace quillet
