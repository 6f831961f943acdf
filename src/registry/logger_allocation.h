// Making and destroying a logger's record, which lives in a block of the C library's, as the
// plugin uses no C++ runtime for its memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

#include "logger/logger.h"

namespace quillet {

// A record with `id`, or nullptr when memory runs out.
inline Logger* makeLogger(int32_t id) {
    void* block = std::malloc(sizeof(Logger));
    return block ? new (block) Logger(id) : nullptr;
}

inline void destroyLogger(Logger* logger) {
    logger->~Logger();
    std::free(logger);
}

}  // namespace quillet
