// Which thread is inside one of the plugin's own write calls, for the SIGXFSZ handler
// (signals_posix.cpp): a file size limit met by the plugin's write is a refusal of that write
// (EFBIG), never the game's end. Plain memory, set and put back around each write: no system
// call is added to a write.
#pragma once

#include <atomic>
#include <cstdint>

namespace quillet::platform {

// The callingThreadTag() of the thread writing, 0 for none.
extern std::atomic<uintptr_t> ownWriteThread;

// Marks the calling thread as writing while it lives; puts back what was marked before, so
// that a final write from a signal handler interrupting a write leaves the mark as it found it.
class OwnWrite {
  public:
    explicit OwnWrite(uintptr_t thread)
        : previous_(ownWriteThread.load(std::memory_order_relaxed)) {
        ownWriteThread.store(thread, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~OwnWrite() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        ownWriteThread.store(previous_, std::memory_order_relaxed);
    }
    OwnWrite(const OwnWrite&) = delete;
    OwnWrite& operator=(const OwnWrite&) = delete;

  private:
    uintptr_t previous_;
};

}  // namespace quillet::platform
