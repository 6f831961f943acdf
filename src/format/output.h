// Where the message formatter writes: the caller's text area, filled up to its capacity.
#pragma once

#include <cstddef>
#include <cstring>

namespace quillet::format {

// Every write is cut at the capacity, so callers never check the room first.
class Output {
  public:
    Output(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    std::size_t room() const { return capacity_ - length_; }
    bool full() const { return length_ == capacity_; }

    void put(char c) {
        if (length_ < capacity_) out_[length_++] = c;
    }
    // Most pads, zero runs and prefixes are empty: skipping the library call for them is a
    // good part of a short message's cost.
    void put(const char* text, std::size_t n) {
        if (n == 0) return;
        if (n > room()) n = room();
        std::memcpy(out_ + length_, text, n);
        length_ += n;
    }
    // Copies up to the next '%' or the end of the format; returns where it stopped. Literal
    // runs in messages are short, so a plain loop beats a library scan plus a copy.
    const char* putLiteral(const char* text) {
        while (*text != '%' && *text != '\0' && length_ < capacity_) out_[length_++] = *text++;
        return text;
    }
    void fill(char c, std::size_t n) {
        if (n == 0) return;
        if (n > room()) n = room();
        std::memset(out_ + length_, c, n);
        length_ += n;
    }

    std::size_t finish() {
        out_[length_] = '\0';
        return length_;
    }

  private:
    char* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

}  // namespace quillet::format
