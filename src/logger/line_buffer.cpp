#include "logger/line_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "logger/doubled_capacity.h"
#include "logger/publishing.h"

namespace quillet {

namespace {

// The block a slot starts with: a typical decorated line fits, and every block is a power of
// two from here, so a slot grows a handful of times at most.
constexpr std::size_t kFirstBlock = 64;

}  // namespace

void* LineBuffer::makeSlots(int32_t capacity) {
    return std::calloc(static_cast<std::size_t>(capacity), sizeof(Slot));
}

void LineBuffer::releaseSlots(void* slots) {
    std::free(slots);
}

void LineBuffer::create(int32_t capacity, void* slots) {
    release();
    capacity_ = capacity;
    completeBeforePublishing();
    slots_ = static_cast<Slot*>(slots);
}

void LineBuffer::release() {
    Slot* slots = slots_;
    publish(0, 0);
    slots_ = nullptr;
    completeBeforePublishing();
    if (!slots) return;
    for (int32_t i = 0; i < capacity_; ++i) std::free(slots[i].text);
    std::free(slots);
}

bool LineBuffer::grow(Slot& slot, std::size_t length) {
    // Room for the line and one byte more.
    const std::size_t size = doubledCapacity(slot.size, kFirstBlock, length + 1);
    if (size == 0) return false;
    // The slot is not published yet, so its old block may go before the new one is in place.
    char* block = static_cast<char*>(std::malloc(size));
    if (!block) return false;
    std::free(slot.text);
    slot.text = block;
    slot.size = size;
    return true;
}

bool LineBuffer::append(Destination destination, const char* text, std::size_t length) {
    return appendComposed(destination, length, [&](char* out) { std::memcpy(out, text, length); });
}

bool LineBuffer::prepend(Destination destination, const char* text, std::size_t length) {
    const int32_t position = first() == 0 ? capacity_ - 1 : first() - 1;
    Slot& slot = slots_[position];
    if (length >= slot.size && !grow(slot, length)) return false;
    std::memcpy(slot.text, text, length);
    slot.length = length;
    slot.destination = destination;
    publish(position, used() + 1);
    return true;
}

}  // namespace quillet
