#include "host/crash_handlers.h"

#include "platform/signals.h"
#include "registry/crash_write_out.h"

namespace quillet::host {

void installCrashHandlers() {
    platform::catchCrashes(&writeOutAllLoggersAfterCrash);
}

void removeCrashHandlers() {
    platform::stopCatchingCrashes();
}

}  // namespace quillet::host
