// The lock the calling thread shares with the crash handler. What a crash write-out reads of
// the loggers (the registry's list, each line buffer and log file) changes only inside a
// CrashSharedLock, on the thread that calls the plugin.
//
// A crash on another thread then waits for the change to end before it reads anything, and
// the change waits while a crash write-out reads. A crash on the calling thread itself, in the
// middle of a change, cannot wait for it: it reads what the change has published so far, which
// the publishing order of each piece keeps whole (publishing.h).
#pragma once

#include <cstdint>

namespace quillet {

class CrashSharedLock {
  public:
    // Scopes nest: only the outermost one claims and releases.
    CrashSharedLock() {
        if (depth_++ == 0) claim();
    }
    ~CrashSharedLock() {
        if (--depth_ == 0) release();
    }
    CrashSharedLock(const CrashSharedLock&) = delete;
    CrashSharedLock& operator=(const CrashSharedLock&) = delete;

  private:
    static void claim();
    static void release();

    // Only the calling thread touches it: calls into the plugin never overlap.
    static int depth_;
};

// What a crash write-out may do.
enum class CrashAccess {
    Alone,        // no change is under way, and none starts until releaseAfterCrash
    Interrupted,  // the crash interrupted a change on this very thread
    Refused,      // a change on another thread did not end in time, or another crash writes
};

// Waits a little (about 100 ms) for a change on another thread to end. Async-signal-safe.
CrashAccess claimForCrash();
void releaseAfterCrash(CrashAccess access);

}  // namespace quillet
