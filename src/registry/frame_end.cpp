/*
 * Tests one flag before taking the change lock, so a frame with nothing buffered never waits on
 * another thread's change.
 */
#include "registry/frame_end.h"

#include "logger/change_lock.h"
#include "logger/log_file.h"
#include "logger/logger.h"
#include "registry/logger_registry.h"

namespace quillet {

void flushAtFrameEnd() {
    if (!LogFile::takeWhetherAnyMayHoldBytes()) return;
    ChangeLock change;
    for (Logger* logger : loggerRegistry().loggers()) logger->flushFileBuffer();
}

}  // namespace quillet
