// A text that a script function may hand back to the engine: a logger's name or prefix.
// It lives in engine storage (logger/engine_storage.h) and keeps its block while new texts fit,
// so the pointer a script was given stays valid until the text is next set.
#pragma once

#include <cstddef>
#include <cstring>

namespace quillet {

// Null pointers count as empty texts everywhere: the engine passes a null String as one.
inline bool isEmptyText(const char* text) {
    return text == nullptr || *text == '\0';
}

class ScriptText {
  public:
    ScriptText() = default;
    ~ScriptText();
    ScriptText(const ScriptText&) = delete;
    ScriptText& operator=(const ScriptText&) = delete;

    // Copies `text` (NUL-terminated, not null). False when no storage could be had; the
    // old text stays then.
    bool assign(const char* text);
    // Room for a text of `length` bytes, so that assigning one of that length or shorter
    // cannot fail; the text stays. False when no storage could be had.
    bool reserve(std::size_t length);

    // Never null: an unset text is the constant empty text.
    const char* c_str() const { return data_ ? data_ : ""; }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    // Exact, byte-for-byte comparisons with `text` (not null), or with `length` bytes of it.
    bool equals(const char* text) const;
    bool equals(const char* text, std::size_t length) const {
        return length_ == length && std::memcmp(c_str(), text, length) == 0;
    }
    bool equals(const ScriptText& other) const { return equals(other.c_str(), other.size()); }

  private:
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

}  // namespace quillet
