// The lock that keeps the calling thread's changes of the loggers and a final write apart: one
// at a time, never both. What a final write reads of the loggers (the registry's list, each
// line buffer and log file) changes only inside a ChangeLock, on the thread that calls the
// plugin.
//
// A fatal event on another thread then waits for the change to end before it reads anything,
// and a change waits while a final write reads. A fatal event on the calling thread itself, in
// the middle of a change, cannot wait for it: it reads what the change has published so far,
// which the publishing order of each piece keeps whole (publishing.h).
#pragma once

#include <cstdint>

namespace quillet {

class ChangeLock {
  public:
    // Scopes nest: only the outermost one claims and releases.
    ChangeLock() {
        if (depth_++ == 0) claim();
    }
    ~ChangeLock() {
        if (--depth_ == 0) release();
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

  private:
    static void claim();
    static void release();

    // Only the calling thread touches it: calls into the plugin never overlap.
    static int depth_;
};

// What a final write may do.
enum class FinalWriteAccess {
    Alone,        // no change is under way, and none starts until releaseAfterFinalWrite
    Interrupted,  // the fatal event interrupted a change on this very thread
    Refused,      // a change on another thread did not end in time, or another final write runs
};

// Waits a little (about 100 ms) for a change on another thread to end. Async-signal-safe.
FinalWriteAccess claimForFinalWrite();
void releaseAfterFinalWrite(FinalWriteAccess access);

}  // namespace quillet
