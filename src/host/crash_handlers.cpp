/*
 * Registers the write-out of all loggers with the platform's fatal handlers, and removes those
 * handlers again.
 */
#include "host/crash_handlers.h"

#include "platform/signals.h"
#include "registry/crash_write_out.h"

namespace quillet::host {

void installCrashHandlers() {
    platform::installFatalHandlers(&writeOutAllLoggersAfterCrash);
}

void removeCrashHandlers() {
    platform::removeFatalHandlers();
}

}  // namespace quillet::host
