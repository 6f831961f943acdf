#include "host/crash_handlers.h"

#include "platform/signals.h"
#include "registry/crash_write_out.h"

namespace quillet::host {

void installCrashHandlers() {
    platform::catchEndings(&writeOutAllLoggersAfterCrash);
}

void removeCrashHandlers() {
    platform::stopCatchingEndings();
}

}  // namespace quillet::host
