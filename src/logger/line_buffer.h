// The finished lines a logger holds until they are written out: a ring of 1 to 20 slots, each
// with a block of its own that keeps its size, so that once lines of some length have been
// stored, storing another allocates nothing.
//
// A signal handler may walk a buffer at any moment without locks: the slots it covers (the
// first line's slot and the count of lines, published together in one word) are complete
// before that word says so, and a slot array or block is freed only after nothing published
// points into it any more.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/publishing.h"

namespace quillet {

class LineBuffer {
  public:
    constexpr LineBuffer() = default;
    ~LineBuffer() { release(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    // Replaces the buffer (its lines are dropped) by `capacity` empty slots, 1 to 20. When
    // memory runs out there is no buffer afterwards, though capacity() answers `capacity`.
    void create(int32_t capacity) { create(capacity, makeSlots(capacity)); }
    // The same with slots had beforehand from makeSlots(capacity), so that nothing can fail.
    void create(int32_t capacity, void* slots);
    // Slots for a buffer of `capacity` lines, for a create that must not fail later; nullptr
    // when memory runs out. Slots never given to create go back with releaseSlots.
    static void* makeSlots(int32_t capacity);
    static void releaseSlots(void* slots);
    // Frees the slots and their blocks: no buffer until the next create.
    void release();

    bool exists() const { return slots_ != nullptr; }
    int32_t capacity() const { return capacity_; }
    int32_t used() const { return static_cast<int32_t>(state_ & kUsedMask); }
    bool full() const { return used() == capacity_; }

    // What a line carries besides its text to where it is written out: its level, and whether
    // it goes to the engine's log too (as the logger's options said when it was recorded).
    struct Destination {
        int32_t level;
        bool toEngine;
    };

    // Buffers `length` bytes of `text` as the newest line; the buffer exists and is not full.
    // False, storing nothing, when memory runs out.
    bool append(Destination destination, const char* text, std::size_t length);
    // The same for a line that `compose(char* out)` writes in place: exactly `length` bytes.
    template <class Compose>
    bool appendComposed(Destination destination, std::size_t length, Compose compose) {
        Slot& slot = slots_[wrap(first() + used())];
        if (length >= slot.size && !grow(slot, length)) return false;
        compose(slot.text);
        slot.length = length;
        slot.destination = destination;
        completeBeforePublishing();
        ++state_;  // one more line, from the same first slot
        return true;
    }
    // Buffers a line in front of the others; the buffer exists and is not full.
    bool prepend(Destination destination, const char* text, std::size_t length);

    // The buffered line `index`, 0 being the oldest.
    const char* text(int32_t index) const { return slotOf(index).text; }
    // The same as a C string: its block always has room for the NUL, which goes in only now,
    // as few lines need it.
    const char* asText(int32_t index) {
        Slot& slot = slots_[wrap(first() + index)];
        slot.text[slot.length] = '\0';
        return slot.text;
    }
    std::size_t length(int32_t index) const { return slotOf(index).length; }
    Destination destination(int32_t index) const { return slotOf(index).destination; }
    // For a final write: hands the lines the buffer has published, oldest first, to
    // `visit(text, length)`, reading the published word once.
    template <class Visit>
    void forEachPublished(Visit visit) const {
        const Slot* slots = slots_;
        const uint32_t state = state_;
        if (!slots) return;
        int32_t position = static_cast<int32_t>(state >> 16);
        for (uint32_t visited = 0; visited < (state & kUsedMask); ++visited) {
            visit(slots[position].text, slots[position].length);
            if (++position == capacity_) position = 0;
        }
    }

    // Forgets the lines; the slots keep their blocks for the next ones.
    void clear() {
        completeBeforePublishing();
        state_ &= ~kUsedMask;
    }
    // Forgets the `count` oldest lines; the others stay, in their order. Inline, so that a
    // caller publishing elsewhere just before (a log file's staged lines) makes no call in
    // between.
    void dropOldest(int32_t count) { publish(wrap(first() + count), used() - count); }

  private:
    struct Slot {
        char* text;
        std::size_t length;
        std::size_t size;  // of the block at `text`
        Destination destination;
    };

    // The first line's slot in the upper half of the word, the count of lines in the lower.
    static constexpr uint32_t kUsedMask = 0xffff;
    int32_t first() const { return static_cast<int32_t>(state_ >> 16); }
    void publish(int32_t first, int32_t used) {
        completeBeforePublishing();
        state_ = static_cast<uint32_t>(first) << 16 | static_cast<uint32_t>(used);
    }

    int32_t wrap(int32_t position) const {
        return position < capacity_ ? position : position - capacity_;
    }
    const Slot& slotOf(int32_t index) const { return slots_[wrap(first() + index)]; }
    // Gives `slot` a block of more than `length` bytes; false when memory runs out.
    static bool grow(Slot& slot, std::size_t length);

    Slot* slots_ = nullptr;
    int32_t capacity_ = 0;
    uint32_t state_ = 0;
};

}  // namespace quillet
