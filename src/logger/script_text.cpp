/*
 * Keeps a text in a block that is replaced only when a longer one needs more room, the new block
 * being had before the old is released.
 */
#include "logger/script_text.h"

#include <cstring>

#include "logger/engine_storage.h"

namespace quillet {

ScriptText::~ScriptText() {
    if (data_) releaseEngineStorage(data_, capacity_);
}

bool ScriptText::assign(const char* text) {
    const std::size_t length = std::strlen(text);
    if (length + 1 > capacity_) {
        std::size_t granted = 0;
        char* block = acquireEngineStorage(length + 1, granted);
        if (!block) return false;
        // A text lying in the old block always fits it, so the block released here is never the
        // one being copied from.
        if (data_) releaseEngineStorage(data_, capacity_);
        data_ = block;
        capacity_ = granted;
    }
    // memmove: a script may pass back the very text it was given (its own name, say).
    std::memmove(data_, text, length + 1);
    length_ = length;
    return true;
}

bool ScriptText::reserve(std::size_t length) {
    if (length + 1 <= capacity_) return true;
    std::size_t granted = 0;
    char* block = acquireEngineStorage(length + 1, granted);
    if (!block) return false;
    // For an unset text this copies just the NUL, so the new block holds a valid empty text.
    std::memcpy(block, c_str(), length_ + 1);
    if (data_) releaseEngineStorage(data_, capacity_);
    data_ = block;
    capacity_ = granted;
    return true;
}

bool ScriptText::equals(const char* text) const {
    return std::strcmp(c_str(), text) == 0;
}

}  // namespace quillet
