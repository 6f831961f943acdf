#include "registry/crash_write_out.h"

#include <atomic>
#include <cstddef>

#include "logger/crash_shared_lock.h"
#include "logger/logger.h"
#include "registry/logger_registry.h"

namespace quillet {

namespace {

std::atomic<bool> crashWrittenOut{false};

// The crash marker, composed in place: nothing a signal handler may not call.
class CrashMarker {
  public:
    explicit CrashMarker(const char* cause) {
        add(Logger::kCrashMarkerOpening);
        add(cause);
        add(Logger::kCrashMarkerClosing);
    }
    const char* text() const { return text_; }
    std::size_t length() const { return length_; }

  private:
    void add(const char* text) {
        while (*text && length_ < sizeof text_) text_[length_++] = *text++;
    }

    char text_[96];
    std::size_t length_ = 0;
};

}  // namespace

bool crashWriteOutCalled() {
    return crashWrittenOut.load();
}

void writeOutAllLoggersAfterCrash(const char* cause) {
    if (crashWrittenOut.exchange(true)) return;
    const CrashAccess access = claimForCrash();
    if (access == CrashAccess::Refused) return;
    const CrashMarker marker(cause);
    loggerRegistry().loggers().forEachOnce(
        [&marker](Logger& logger) { logger.writeOutAfterCrash(marker.text(), marker.length()); });
    releaseAfterCrash(access);
}

}  // namespace quillet
