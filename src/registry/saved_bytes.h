// The bytes the plugin keeps in a saved game (the loggers' state, saved_state.h, and each
// handle's, host/logger_type.h) are written and read here alone: every number 4 bytes,
// little-endian, whatever the platform and its pointer size, and a text as its length and then
// its bytes, without a NUL. The reader never reads past the end it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "logger/script_text.h"

namespace quillet::saved {

inline void putLittleEndian(unsigned char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t littleEndianAt(const unsigned char* in) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

// A text as read: `length` bytes at `text`, NUL-terminated in the reader's copy.
struct SavedText {
    const char* text = nullptr;
    uint32_t length = 0;

    bool holdsNul() const { return std::memchr(text, '\0', length) != nullptr; }
};

// Writes into a block the caller has sized.
class SavedWriter {
  public:
    explicit SavedWriter(unsigned char* out) : out_(out) {}

    void number(uint32_t value) {
        putLittleEndian(out_, value);
        out_ += 4;
    }
    void signedNumber(int32_t value) { number(static_cast<uint32_t>(value)); }
    void text(const ScriptText& text) {
        number(static_cast<uint32_t>(text.size()));
        std::memcpy(out_, text.c_str(), text.size());
        out_ += text.size();
    }

  private:
    unsigned char* out_;
};

class SavedReader {
  public:
    SavedReader(const unsigned char* bytes, std::size_t length) : at_(bytes), left_(length) {}

    std::size_t left() const { return left_; }
    bool number(uint32_t& value) {
        if (left_ < 4) return false;
        value = littleEndianAt(at_);
        at_ += 4;
        left_ -= 4;
        return true;
    }
    bool signedNumber(int32_t& value) {
        uint32_t raw = 0;
        if (!number(raw)) return false;
        std::memcpy(&value, &raw, sizeof value);
        return true;
    }
    // The text's bytes are copied to `texts`, NUL-terminated, where `value` then points, and
    // `texts` moves past them.
    bool text(SavedText& value, char*& texts) {
        uint32_t length = 0;
        if (!number(length) || length > left_) return false;
        std::memcpy(texts, at_, length);
        texts[length] = '\0';
        value.text = texts;
        value.length = length;
        texts += length + 1;
        at_ += length;
        left_ -= length;
        return true;
    }

  private:
    const unsigned char* at_;
    std::size_t left_;
};

}  // namespace quillet::saved
