// Where the message formatter writes: the caller's text area, filled up to its capacity.
#pragma once

#include <cstddef>
#include <cstring>

#include "format/utf8_cut.h"

namespace quillet::format {

// Every write is cut at the capacity, so callers never check the room first. The first byte
// that did not fit is kept, so that finish() can tell whether the cut split a UTF-8 character:
// a caller that writes one byte more than the room lets it see that byte.
class Output {
  public:
    Output(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    std::size_t room() const { return capacity_ - length_; }
    bool full() const { return length_ == capacity_; }

    void put(char c) {
        if (length_ < capacity_) {
            out_[length_++] = c;
        } else {
            noteCut(c);
        }
    }
    // Most pads, zero runs and prefixes are empty: skipping the library call for them is a
    // good part of a short message's cost.
    void put(const char* text, std::size_t n) {
        if (n == 0) return;
        if (n > room()) {
            noteCut(text[room()]);
            n = room();
        }
        std::memcpy(out_ + length_, text, n);
        length_ += n;
    }
    // Copies up to the next '%' or the end of the format; returns where it stopped. Literal
    // runs in messages are short, so a plain loop beats a library scan plus a copy.
    const char* putLiteral(const char* text) {
        while (*text != '%' && *text != '\0' && length_ < capacity_) out_[length_++] = *text++;
        if (*text != '\0' && length_ == capacity_) noteCut(*text);
        return text;
    }
    void fill(char c, std::size_t n) {
        if (n == 0) return;
        if (n > room()) {
            noteCut(c);
            n = room();
        }
        std::memset(out_ + length_, c, n);
        length_ += n;
    }

    // Terminates the text, cut before a character the capacity would split; returns its
    // length.
    std::size_t finish() {
        if (cut_ && isContinuationByte(firstCutByte_)) {
            length_ = lengthBeforeSplitCharacter(out_, length_, firstCutByte_);
        }
        out_[length_] = '\0';
        return length_;
    }

  private:
    void noteCut(char c) {
        if (cut_) return;
        cut_ = true;
        firstCutByte_ = static_cast<unsigned char>(c);
    }

    char* out_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool cut_ = false;
    unsigned char firstCutByte_ = 0;
};

}  // namespace quillet::format
